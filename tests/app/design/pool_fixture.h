#pragma once
// What the design area's tests share: a project folder holding exactly the documents a test writes (the
// manifest, the current layout, the removal records), a session opened on it that never reaches the
// engine, and the place names a test gives its photos.
#include <QTest>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <utility>

#include "app/session/photo_places.h"
#include "app/session/studio_session.h"
#include "engine/core/json.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

// The library a manifest must name for its places to be looked up.
inline const char* const poolLibrary = "/Photos/Family.photoslibrary";

class PoolProject {
public:
    // short and full name of a photo's place
    using PlaceNames = std::map<std::string, std::pair<std::string, std::string>>;

    // `actions` carry the session's edit actions out (a recorder); by default they do nothing.
    explicit PoolProject(JSON manifest, const JSON& layout = JSON::object(), const JSON::Array& removed = {},
                         PlaceNames places = {}, StudioSession::ActionCall actions = {})
        : places_(finder(std::move(places)))
    {
        std::filesystem::create_directories(folder_.path() / "data" / "thumbs");
        std::filesystem::create_directories(folder_.path() / "output");
        if (manifest.find("library") == nullptr)
            manifest.set("library", poolLibrary);
        manifest.writePythonFile(folder_.path() / "data" / "manifest.json");
        layout.writePythonFile(folder_.path() / "output" / "current.json");
        JSON(removed).writePythonFile(folder_.path() / "data" / "removed.json");
        // No action of these tests reaches the engine.
        if (!actions)
            actions = [](const auto&, const auto&) {};
        session_ = std::make_unique<StudioSession>(folder_.path(), std::move(actions));
        places_.load(*session_);
    }

    [[nodiscard]] const std::filesystem::path& root() const { return folder_.path(); }
    [[nodiscard]] StudioSession& session() { return *session_; }
    // The place names, once they have come back.
    [[nodiscard]] PhotoPlaces& places()
    {
        if (!expected_.empty() && !QTest::qWaitFor([&] { return places_.byID().size() == expected_.size(); }, 5000))
            qWarning("the places did not come back");
        return places_;
    }
    [[nodiscard]] TemporaryHome& home() { return home_; }

private:
    PhotoPlaces::PlaceFinder finder(PlaceNames places)
    {
        expected_ = places;
        return [places = std::move(places)](const std::vector<JSON>&, const std::filesystem::path&,
                                            const std::filesystem::path&, const std::string&) {
            std::map<std::string, JSON> found;
            for (const auto& [id, names] : places)
                found[id] = JSON::object(
                    {{"location", JSON::object({{"label", names.second}, {"city", names.first}})}});
            return found;
        };
    }

    TemporaryHome home_;
    TemporaryFolder folder_;
    PlaceNames expected_;
    PhotoPlaces places_;
    std::unique_ptr<StudioSession> session_;
};

}  // namespace rirazovar::testing
