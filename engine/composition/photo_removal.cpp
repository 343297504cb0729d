// The actions that take photos out of a project: "remove-photo" and "remove-photos". Each checks that
// the studio still shows the current layout, finds the photos in the manifest and hands them to the
// removal run; the new layout names what it removed, which is what "undo" brings back.
#include <set>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"

namespace rirazovar {

void StudioActions::removePhoto(const JSON& payload, JSON& current, const JSON& manifest, const std::string& run) const
{
    guardLayoutID(payload, current, localized("The mosaic changed. Refresh before removing this photo."));
    // The first record whose "id" is the payload's as a value (both missing counts as a match).
    const JSON* wanted = payload.find("id");
    const JSON* record = nullptr;
    for (const JSON& photo : arrayMember(manifest, "photos")) {
        const JSON* id = photo.find("id");
        if (id != nullptr && wanted != nullptr ? *id == *wanted : id == wanted) {
            record = &photo;
            break;
        }
    }
    if (record == nullptr)
        throw EngineError(localized("This photo is no longer in the project."));
    report(localized("Removing this photo from the project and updating its mosaic tile…"));

    const JSON photos[] = {*record};
    JSON layout = removalLayout(photos, current, manifest, run);
    const JSON* id = record->find("id");
    layout.set("removed_photo_id", id != nullptr ? *id : JSON());
    recordRemoval(layout, photos, current, run);
}

void StudioActions::removePhotos(const JSON& payload, JSON& current, const JSON& manifest, const std::string& run) const
{
    guardLayoutID(payload, current, localized("The mosaic changed. Refresh before removing these photos."));
    const auto requested = idList(payload, "ids");
    const std::set<std::string> wanted(requested.begin(), requested.end());
    std::vector<JSON> photos;
    for (const JSON& photo : arrayMember(manifest, "photos"))
        if (wanted.contains(photoID(photo)))
            photos.push_back(photo);
    if (photos.empty())
        throw EngineError(localized("These photos are no longer in the project."));
    report(localizedCount("Removing %lld photos from the project and updating their mosaic tiles…",
                          static_cast<double>(photos.size()), {std::to_string(photos.size())}));

    JSON layout = removalLayout(photos, current, manifest, run);
    JSON::Array ids;
    ids.reserve(photos.size());
    for (const JSON& photo : photos) {
        const JSON* id = photo.find("id");
        ids.push_back(id != nullptr ? *id : JSON());
    }
    layout.set("removed_photo_ids", JSON(std::move(ids)));
    recordRemoval(layout, photos, current, run);
}

void StudioActions::removeOnePhoto(RunDocuments& documents) const
{
    removePhoto(documents.payload, documents.current, documents.manifest, documents.id);
}

void StudioActions::removeChosenPhotos(RunDocuments& documents) const
{
    removePhotos(documents.payload, documents.current, documents.manifest, documents.id);
}

}  // namespace rirazovar
