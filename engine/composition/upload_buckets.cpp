// Friends' uploads of older projects carry no review status and so count as approved. Once, when a
// project opens, each such upload gets a status of its own: one that fills a tile stays usable
// ("approved"), every other is set aside ("later") instead of entering the mosaic on the next render.
// The presence of "upload_status" is the only marker: a second run finds nothing to do. Also the rest
// of what opening a project writes: the journal settled and the settings file made.
#include <string>
#include <unordered_set>
#include <utility>

#include "engine/composition/studio_actions.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"
#include "engine/core/project_lock.h"

namespace rirazovar {

namespace {

// Everything is read before anything is written; a document that cannot be read ends the run with
// its error.
void migrate(const ProjectStore& store)
{
    JSON raw = store.rawManifest();
    const JSON removed = store.removedPhotos();
    const JSON manifest = ProjectStore::withoutRemoved(std::move(raw), removed);
    const JSON current = store.currentLayout();
    std::unordered_set<std::string> placed;
    for (const JSON& tile : arrayMember(current, "tiles"))
        if (auto id = tile.asObject() ? stringMember(tile, "id") : std::nullopt)
            placed.insert(std::move(*id));

    const auto listed = arrayMember(manifest, "photos");
    if (listed.empty())
        return;
    JSON::Array photos(listed.begin(), listed.end());
    bool changed = false;
    for (JSON& photo : photos) {
        if (!photo.asObject() || stringMember(photo, "source_kind") != "upload" ||
            photo.find("upload_status") != nullptr)
            continue;
        if (placed.contains(photoID(photo))) {
            photo.set("upload_status", "approved");
        } else {
            photo.set("upload_status", "later");
            photo.set("must_include", false);
        }
        changed = true;
    }
    if (!changed)
        return;
    // Written as loaded: the photos of removal records leave the file with this write.
    JSON migrated = manifest;
    migrated.set("photos", JSON(std::move(photos)));
    migrated.writePythonFile(store.data() / "manifest.json");
}

}  // namespace

void StudioActions::migrateUploadBuckets() const
{
    const ProjectLock lock = ProjectLock::acquire(store.root());
    migrate(store);
}

bool StudioActions::tryMigrateUploadBuckets() const
{
    const std::optional<ProjectLock> lock = ProjectLock::tryAcquire(store.root());
    if (!lock)
        return false;
    migrate(store);
    return true;
}

void StudioActions::openProject() const
{
    // Taking the lock settles what an edit cut short left, before the settings file is made from it;
    // with the project's writers kept out, the temporary files that stopped ones left can go.
    const ProjectLock lock = ProjectLock::acquire(store.root());
    store.removeAbandonedWrites();
    store.ensureSettings();
    migrate(store);
}

bool StudioActions::tryOpenProject() const
{
    const std::optional<ProjectLock> lock = ProjectLock::tryAcquire(store.root());
    if (!lock)
        return false;
    store.removeAbandonedWrites();
    store.ensureSettings();
    migrate(store);
    return true;
}

}  // namespace rirazovar
