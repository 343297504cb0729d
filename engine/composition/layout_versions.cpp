// Moving between versions of the poster: "undo" along the chain of layouts (bringing back the photos
// the last edit removed, or else the layout it replaced), and keeping the current layout under a
// name ("save-composition") or bringing a kept one back ("restore-composition").
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"

namespace rirazovar {

void StudioActions::undo(RunDocuments& documents) const
{
    const JSON& current = documents.current;
    // True when data/removed.json holds a record of one of these photos.
    const auto anyRemoved = [this](const std::vector<std::string>& ids) {
        const std::set<std::string> wanted(ids.begin(), ids.end());
        const JSON removed = store.removedPhotos();
        return std::any_of(removed.asArray()->begin(), removed.asArray()->end(), [&](const JSON& record) {
            const auto id = removedPhotoID(record);
            return id && wanted.contains(*id);
        });
    };
    // The photos the last edit removed, while they are still in Removed.
    if (const auto id = stringMember(current, "removed_photo_id"); id && !id->empty()) {
        if (anyRemoved({*id})) {
            restorePhotos({*id}, current, documents.id);
            return;
        }
    }
    if (const auto ids = idList(current, "removed_photo_ids"); !ids.empty()) {
        if (anyRemoved(ids)) {
            restorePhotos(ids, current, documents.id);
            return;
        }
    }
    // Else the layout this one replaced; handing on its own parent lets the next undo go further back.
    if (const auto parent = stringMember(current, "parent"); parent && !parent->empty()) {
        // The name comes from a file: ProjectStore::layout takes it only as a plain folder inside output/.
        const JSON earlier = store.layout(*parent);
        const JSON* earlierParent = earlier.find("parent");
        (void)openFilteredLayout(earlier, documents.manifest, documents.id,
                                 earlierParent != nullptr ? *earlierParent : JSON());
        return;
    }
    throw EngineError(localized("There is no earlier version to restore."));
}

void StudioActions::saveComposition(RunDocuments& documents) const
{
    const JSON* name = documents.payload.find("name");
    const std::string key = newCompositionKey();
    const auto date = now();
    (void)store.saveComposition(documents.current, name != nullptr ? *name : JSON(), key, date);
}

void StudioActions::restoreComposition(RunDocuments& documents) const
{
    const std::string key = textOrEmpty(documents.payload, "id");
    const ProjectStore::StoredComposition stored = store.readComposition(key);
    const JSON* layout = stored.record.find("layout");
    const JSON saved = layout != nullptr ? *layout : JSON::object();
    const JSON repaired = repairRemovedTiles(saved, documents.manifest);
    if (sameTiles(repaired, saved)) {
        (void)store.restoreComposition(key, documents.current, documents.id);
        return;
    }
    // Some of its photos left the project: the repaired tiles become a new run after the current
    // layout. Opened from the saved layout, whose tiles differ from the repaired ones, so that the run
    // is rendered; the repaired layout alone would be taken as unchanged and made current with the
    // saved preview, which still shows the photos that left.
    const JSON* currentID = documents.current.find("id");
    (void)openRepaired(saved, repaired, documents.manifest, documents.id,
                       currentID != nullptr ? *currentID : JSON());
}

}  // namespace rirazovar
