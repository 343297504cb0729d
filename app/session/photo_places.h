#pragma once
// Where the photos of the open project were taken: a short and a full place label per photo, for the
// photo collection to show and filter by. The places are found off the GUI thread by the place finder
// (which keeps what it found in data/places.json); a new search starts only when the photo list's key
// (library, count, first and last id) changes, and only the answer of the newest search is published.
// Lives on the GUI thread.
#include <QObject>
#include <QString>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar {

class StudioSession;

class PhotoPlaces : public QObject {
    Q_OBJECT
public:
    struct Place {
        QString shortName;  // the city, else the neighbourhood, else the country, else the full label
        QString full;       // the whole label, as the place finder words it
        friend bool operator==(const Place&, const Place&) = default;
    };
    using Places = std::map<std::string, Place>;
    // Finds the places of photo records: photo id → a record whose "location" holds "label" and, when
    // known, "city", "neighbourhood" and "country". Keeps its findings in the named file of the data
    // folder. Slow and never throws; called off the GUI thread.
    using PlaceFinder = std::function<std::map<std::string, JSON>(const std::vector<JSON>& photos,
                                                                  const std::filesystem::path& data,
                                                                  const std::filesystem::path& library,
                                                                  const std::string& cache)>;

    Q_PROPERTY(Places byID READ byID NOTIFY byIDChanged)

    // The place finder of the show data.
    [[nodiscard]] static PlaceFinder showDataLocations();

    explicit PhotoPlaces(PlaceFinder find = showDataLocations(), QObject* parent = nullptr);

    // The labels of the photos whose place is known, by photo id.
    [[nodiscard]] const Places& byID() const { return byID_; }
    // The key of the last search started; empty before the first.
    [[nodiscard]] const std::string& loaded() const { return loaded_; }

    // Starts a search for the places of the session's photos unless one with the same key was started
    // already, or the manifest names no Photos library. Returns at once.
    void load(const StudioSession& session);

    // The key of a photo list: "<library>:<count>:<first id>:<last id>", an id that is not text counting
    // as empty.
    [[nodiscard]] static std::string key(const std::string& library, const std::vector<JSON>& photos);
    // The label of one record of the finder's answer; none without a non-empty "location"/"label".
    [[nodiscard]] static std::optional<Place> place(const JSON& record);

signals:
    void byIDChanged();

private:
    PlaceFinder find_;
    Places byID_;
    std::string loaded_;
};

}  // namespace rirazovar
