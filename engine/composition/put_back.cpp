// "put-back": photos the importer left out of the pool, brought into it by hand. Each is looked up
// again in the catalogue of the project's subject, prepared like an imported photo and appended;
// nothing is rendered until the next layout action.
#include <algorithm>
#include <set>
#include <string>
#include <unordered_set>
#include <utility>
#include <vector>

#include "engine/composition/photo_pool.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/photos/photos_library.h"
#include "engine/selection/trial_importer.h"

namespace rirazovar {

void StudioActions::putBackPhotos(RunDocuments& documents) const
{
    putBack(idList(documents.payload, "ids"), documents.manifest);
}

void StudioActions::putBack(const std::vector<std::string>& ids, const JSON& manifest) const
{
    if (ids.empty())
        throw EngineError(localized("Choose a photo to put back."));

    const PhotosLibrary library = PhotosLibrary::open(stringMember(manifest, "library").value_or(""));
    const TrialImporter importer(store, library);
    const std::optional<Subject> subject = PhotoPool::recordedGroupSubject(manifest);
    const PhotosLibrary::Catalog catalog =
        subject ? library.catalog(*subject)
                : library.personCatalog(stringMember(manifest, "person"), stringMember(manifest, "person_uuid"));
    // Faces are looked for in the photos of people; an album, event or search need not show any.
    const bool expectFaces = !subject || !subject->isAlbum();

    const auto listed = arrayMember(manifest, "photos");
    JSON::Array photos(listed.begin(), listed.end());
    std::unordered_set<std::string> present;
    for (const JSON& photo : photos)
        present.insert(photoID(photo));
    const std::vector<std::string> sampledList = idList(manifest, "sampled_ids");
    // std::string orders by bytes, which for UTF-8 is the order of code points.
    std::set<std::string> sampled(sampledList.begin(), sampledList.end());

    for (const std::string& id : ids) {
        const auto record = std::find_if(catalog.records.begin(), catalog.records.end(),
                                         [&](const JSON& candidate) { return photoID(candidate) == id; });
        if (record == catalog.records.end())
            throw EngineError(localized("This photo is no longer in Photos."));
        if (const JSON* source = record->find("source_path"); source == nullptr || source->isNull())
            throw EngineError(localized("No local preview for this photo yet. Open it in Photos once, then try again."));
        // Already in the pool, or put back a moment ago under the same id.
        if (!present.insert(id).second)
            continue;
        JSON chosen = *record;
        chosen.remove("left_out");
        report(localized("Preparing the photo…"));
        photos.push_back(importer.preparePhoto(chosen, expectFaces));
        sampled.insert(id);
    }

    const std::vector<std::string> storedPutBack = idList(manifest, "put_back");
    std::set<std::string> putBackIDs(storedPutBack.begin(), storedPutBack.end());
    putBackIDs.insert(ids.begin(), ids.end());
    const std::unordered_set<std::string> requested(ids.begin(), ids.end());
    JSON::Array leftOut;
    for (const JSON& entry : arrayMember(manifest, "left_out"))
        if (!requested.contains(photoID(entry)))
            leftOut.push_back(entry);

    // The manifest as loaded: a removed photo's record lives on in its removal record.
    JSON updated = manifest;
    updated.set("photos", JSON(std::move(photos)));
    updated.set("sampled_ids", JSON::strings(std::vector<std::string>(sampled.begin(), sampled.end())));
    updated.set("sample_count", JSON(sampled.size()));
    updated.set("put_back", JSON::strings(std::vector<std::string>(putBackIDs.begin(), putBackIDs.end())));
    updated.set("left_out", JSON(std::move(leftOut)));
    updated.writePythonFile(store.data() / "manifest.json");
}

}  // namespace rirazovar
