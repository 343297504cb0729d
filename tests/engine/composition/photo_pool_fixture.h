#pragma once
// A project imported from a synthetic Photos library by the real importer, with a published first
// layout (the run "r0") and an interpreter on it whose run ids ("run-1", "run-2", …) and clock are
// fixed and whose progress texts are kept, for the tests of the actions that renew the photo pool.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/core/subject.h"
#include "engine/photos/photos_library.h"
#include "engine/selection/trial_importer.h"
#include "engine/selection/uploads.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_containers.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/import_library.h"
#include "tests/support/project_folder.h"

namespace rirazovar::testing {

class PoolProject : public TemporaryProject {
public:
    struct Setup {
        // Small previews keep the imports fast; the photos are what the tests count.
        ImportLibrary::Setup library{.photos = 40, .previewWidth = 160, .previewHeight = 120};
        std::int64_t limit = 25;       // of the first import
        bool album = false;            // the album "Summer" as subject, else the person Anna
        std::string paper = "A2";      // of the first layout
        std::vector<std::string> excluded;  // of the first layout
    };

    PoolProject() : PoolProject(Setup{}) {}
    explicit PoolProject(const Setup& setup)
        : library(ImportLibrary::write(outside(), setup.library)),
          actions(store(), assetsFolder(), std::nullopt)
    {
        TrialImporter importer(store(), PhotosLibrary::open(library.folder));
        importer.now = clock;
        if (setup.album)
            (void)importer.run(Subject(Subject::Album{library.album, "Summer"}), std::nullopt, setup.limit);
        else
            (void)importer.run(std::string("Anna Berg"), library.anna, setup.limit);

        Renderer::Options first;
        first.run = "r0";
        first.publish = true;
        first.paper = setup.paper;
        first.excluded = setup.excluded;
        (void)Renderer::render(store(), assetsFolder(), store().loadManifest(), first);

        // The importer reports from its worker thread too.
        actions.progress = [this](const std::string& text) {
            const std::lock_guard lock(reportsLock_);
            reports_.push_back(text);
            if (onReport)
                onReport(text);
        };
        actions.newRunID = [this] { return "run-" + std::to_string(++runIDsTaken); };
        actions.now = clock;
    }

    static std::chrono::system_clock::time_point clock()
    {
        return std::chrono::system_clock::time_point(std::chrono::seconds(1748779200));
    }

    [[nodiscard]] JSON manifest() const { return store().rawManifest(); }
    [[nodiscard]] JSON current() const { return store().currentLayout(); }
    [[nodiscard]] std::filesystem::path manifestFile() const { return store().data() / "manifest.json"; }
    // Replaces output/current.json (and the run's own layout.json) with a changed copy.
    void setCurrent(const JSON& layout) const
    {
        store().setCurrent(layout);
        store().writeLayout(layout, *layout["id"]->asString());
    }

    // Adds a friend's upload of its own picture through the upload import; returns its id.
    std::string addUpload(std::int64_t scene, bool approved) const
    {
        JSON manifest = store().rawManifest();
        const auto content =
            fileBytes([&](const std::filesystem::path& path) { writeJpeg(path, sceneImage(1000 + scene, 160, 120)); });
        const JSON result = Uploads::importImage(store(), manifest, content, "friend.jpg", approved, std::nullopt,
                                                 std::string("Mia"), true);
        return *result["id"]->asString();
    }

    void run(std::string_view action, const JSON& payload = JSON::object()) const { actions.run(action, payload); }
    [[nodiscard]] std::string refusal(std::string_view action, const JSON& payload = JSON::object()) const
    {
        return engineErrorOf([&] { run(action, payload); });
    }

    [[nodiscard]] std::vector<std::string> reports() const
    {
        const std::lock_guard lock(reportsLock_);
        return reports_;
    }
    void clearReports()
    {
        const std::lock_guard lock(reportsLock_);
        reports_.clear();
    }

    ImportLibrary library;
    StudioActions actions;
    int runIDsTaken = 0;
    // Called with each progress text after it is kept, under the same lock.
    std::function<void(const std::string& text)> onReport;

private:
    mutable std::mutex reportsLock_;
    std::vector<std::string> reports_;
};

// The ids of the manifest's photos, in order.
inline std::vector<std::string> poolIDs(const JSON& manifest)
{
    std::vector<std::string> ids;
    for (const JSON& photo : arrayMember(manifest, "photos"))
        ids.push_back(stringMember(photo, "id").value_or(""));
    return ids;
}

// The texts of a list member, in order.
inline std::vector<std::string> textsOf(const JSON& document, std::string_view key)
{
    return StudioActions::idList(document, key);
}

}  // namespace rirazovar::testing
