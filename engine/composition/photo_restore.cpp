// Removed photos coming back: "restore-photo", "restore-photos" and the first step of "undo". Each
// photo's record goes back into data/manifest.json as its removal record kept it, its records leave
// data/removed.json, and when the poster has not changed since the removal the layout from before it
// is opened again.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/edit_journal.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"

namespace rirazovar {

std::optional<std::string> StudioActions::removedPhotoID(const JSON& record)
{
    const JSON* photo = record.find("photo");
    return photo != nullptr ? stringMember(*photo, "id") : std::nullopt;
}

void StudioActions::restorePhotos(const std::vector<std::string>& ids, const JSON& current,
                                  const std::string& run) const
{
    const JSON removed = store.removedPhotos();
    const std::span<const JSON> records = *removed.asArray();
    // The first record of each id, in the order asked; an id asked twice counts once.
    std::vector<JSON> matched;
    std::set<std::string> asked;
    for (const std::string& id : ids) {
        if (!asked.insert(id).second)
            continue;
        const auto found = std::find_if(records.begin(), records.end(),
                                        [&](const JSON& record) { return removedPhotoID(record) == id; });
        if (found != records.end())
            matched.push_back(*found);
    }
    if (matched.empty())
        throw EngineError(localized("This photo is not in Removed."));

    // The manifest as stored: the records of other removed photos stay in it.
    JSON manifest = store.rawManifest();
    const auto listed = arrayMember(manifest, "photos");
    JSON::Array photos(listed.begin(), listed.end());
    JSON::Array kept(records.begin(), records.end());
    for (const JSON& record : matched) {
        JSON photo = *record["photo"];
        const std::string id = *stringMember(photo, "id");
        // A friend's upload comes back for review, not straight onto the poster.
        if (stringMember(photo, "source_kind") == "upload") {
            photo.set("upload_status", "staged");
            photo.set("must_include", false);
        }
        std::erase_if(photos, [&](const JSON& other) { return stringMember(other, "id") == id; });
        photos.push_back(std::move(photo));
        std::erase_if(kept, [&](const JSON& other) { return removedPhotoID(other) == id; });
    }
    manifest.set("photos", JSON(std::move(photos)));

    // The layout from before the removal comes back only while the removal's own run is current.
    const JSON& first = matched.front();
    const JSON* removalRun = first.find("removal_run_id");
    const JSON* currentID = current.find("id");
    const bool removalIsCurrent =
        removalRun != nullptr && currentID != nullptr ? *removalRun == *currentID : removalRun == currentID;
    const auto beforeID = stringMember(first, "before_id");

    // The manifest, the Removed list and the layout change as one edit: the files are written in place,
    // so that the earlier layout is opened with the photos back, and the edit commits when
    // output/current.json is replaced, or, when the layout stays, once both files are written. A
    // process stopped before that leaves the photos removed and the layout as it was.
    const std::filesystem::path data = store.data();
    EditJournal edit(store.root(), {data / "manifest.json", data / "removed.json"}, store.output() / "current.json");
    // The manifest first: between the two writes a photo is in both, and still hidden.
    manifest.writePythonFile(data / "manifest.json");
    JSON(std::move(kept)).writePythonFile(data / "removed.json");
    if (!removalIsCurrent || !beforeID) {
        edit.finish();
        return;
    }
    try {
        // The id comes from a file: ProjectStore::layout takes it only as a plain folder inside output/.
        const JSON earlier = store.layout(*beforeID);
        const JSON* parent = earlier.find("parent");
        (void)openFilteredLayout(earlier, store.loadManifest(), run, parent != nullptr ? *parent : JSON());
    } catch (...) {
        // The photos are back even when the earlier layout cannot be opened: that failure is reported
        // with the layout as it was. Should the edit not even end, it is undone whole.
        try {
            edit.finish();
        } catch (...) {
        }
        throw;
    }
    edit.finish();
}

void StudioActions::restoreOnePhoto(RunDocuments& documents) const
{
    restorePhotos({textOrEmpty(documents.payload, "id")}, documents.current, documents.id);
}

void StudioActions::restoreChosenPhotos(RunDocuments& documents) const
{
    restorePhotos(idList(documents.payload, "ids"), documents.current, documents.id);
}

}  // namespace rirazovar
