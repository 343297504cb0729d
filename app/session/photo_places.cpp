#include "app/session/photo_places.h"

#include <QPointer>

#include "app/session/session_tasks.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "engine/shows/place_labels.h"

namespace rirazovar {

using session::inBackground;
using session::onGuiThread;

PhotoPlaces::PlaceFinder PhotoPlaces::showDataLocations()
{
    return [](const std::vector<JSON>& photos, const std::filesystem::path& data, const std::filesystem::path& library,
              const std::string& cache) { return ShowData::locations(photos, data, library, cache); };
}

PhotoPlaces::PhotoPlaces(PlaceFinder find, QObject* parent) : QObject(parent), find_(std::move(find)) {}

std::string PhotoPlaces::key(const std::string& library, const std::vector<JSON>& photos)
{
    const auto idOf = [](const JSON& photo) { return stringMember(photo, "id").value_or(std::string()); };
    std::string key = library;
    key.append(":").append(std::to_string(photos.size())).append(":");
    if (!photos.empty())
        key.append(idOf(photos.front())).append(":").append(idOf(photos.back()));
    else
        key.append(":");
    return key;
}

std::optional<PhotoPlaces::Place> PhotoPlaces::place(const JSON& record)
{
    const JSON* location = record.find("location");
    if (location == nullptr)
        return std::nullopt;
    const auto label = stringMember(*location, "label");
    if (!label || label->empty())
        return std::nullopt;
    std::string shortName = *label;
    for (const char* part : {"city", "neighbourhood", "country"}) {
        if (auto text = stringMember(*location, part); text && !text->empty()) {
            shortName = std::move(*text);
            break;
        }
    }
    return Place{QString::fromStdString(shortName), QString::fromStdString(*label)};
}

void PhotoPlaces::load(const StudioSession& session)
{
    std::vector<JSON> photos = session.allPhotos();
    const auto library = stringMember(session.manifest(), "library");
    // Without a library there is nothing to look in; the next call tries again.
    if (!library || library->empty())
        return;
    std::string key = PhotoPlaces::key(*library, photos);
    if (key == loaded_)
        return;
    loaded_ = key;
    // A search is never cancelled; its answer counts only while no newer search has started, so that a
    // slow answer for an older photo list never replaces the labels of the current one.
    inBackground([self = QPointer<PhotoPlaces>(this), find = find_, photos = std::move(photos),
                  data = session.store().data(), library = std::filesystem::path(*library), key = std::move(key)] {
        Places places;
        for (const auto& [id, record] : find(photos, data, library, "places.json"))
            if (auto found = place(record))
                places.emplace(id, std::move(*found));
        onGuiThread([self, key, places = std::move(places)]() mutable {
            if (!self || self->loaded_ != key)
                return;
            if (self->byID_ == places)
                return;
            self->byID_ = std::move(places);
            emit self->byIDChanged();
        });
    });
}

}  // namespace rirazovar
