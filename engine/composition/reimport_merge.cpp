// The photo pool drawn again from the Photos library, and the merge of the fresh import with what the
// project had, so that no upload, earlier photo, removal or record of earlier samples is lost.
#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "engine/composition/photo_pool.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/file_contents.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"
#include "engine/photos/photos_library.h"
#include "engine/selection/trial_importer.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;

// The manifest file as it was before an import, kept beside it under another name for as long as the
// import and the merge run. The importer replaces data/manifest.json with the fresh pool alone before
// the merge writes the merged one; should anything fail once the file was replaced, the kept file
// goes back. Otherwise it is removed when this ends.
class KeptManifest {
public:
    explicit KeptManifest(fs::path file) : file_(std::move(file)), kept_(fs::path(file_) += ".previous")
    {
        struct stat status {};
        if (::stat(file_.c_str(), &status) != 0) {
            if (errno == ENOENT)
                return;  // no manifest to lose
            throw fileSystemError("cannot read the manifest", file_, errno);
        }
        // Left by a run that was stopped before it could remove it.
        if (::unlink(kept_.c_str()) != 0 && errno != ENOENT)
            throw fileSystemError("cannot remove the kept manifest", kept_, errno);
        // A second name needs no space; a file system without hard links gets a copy.
        if (::link(file_.c_str(), kept_.c_str()) != 0)
            fs::copy_file(file_, kept_, fs::copy_options::overwrite_existing);
        device_ = status.st_dev;
        inode_ = status.st_ino;
        present_ = true;
    }
    KeptManifest(const KeptManifest&) = delete;
    KeptManifest& operator=(const KeptManifest&) = delete;

    ~KeptManifest()
    {
        if (present_)
            (void)::unlink(kept_.c_str());
    }

    // After a failure: the kept file goes back when the manifest is no longer the file it was. When
    // even that fails the kept file stays where it is, and the caller throws the failure it had.
    void restoreIfReplaced() noexcept
    {
        if (!present_)
            return;
        struct stat status {};
        const bool unchanged =
            ::stat(file_.c_str(), &status) == 0 && status.st_dev == device_ && status.st_ino == inode_;
        if (unchanged)
            return;
        present_ = false;
        (void)::rename(kept_.c_str(), file_.c_str());
    }

private:
    fs::path file_;
    fs::path kept_;
    bool present_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
};

// The ids of the strings of a list member, in order.
std::vector<std::string> ids(const JSON& document, std::string_view key)
{
    return StudioActions::idList(document, key);
}

bool isUpload(const JSON& photo)
{
    return photo.asObject() && stringMember(photo, "source_kind") == "upload";
}

}  // namespace

JSON StudioActions::reimportPhotos(const JSON& manifest, std::int64_t limit) const
{
    TrialImporter importer(store, PhotosLibrary::open(stringMember(manifest, "library").value_or("")));
    // Also called from the importer's worker thread while it prepares photos, one text at a time.
    importer.progress = [this](const std::string& text) { report(text); };
    importer.now = now;

    KeptManifest kept(store.data() / "manifest.json");
    try {
        const std::optional<Subject> subject = PhotoPool::recordedGroupSubject(manifest);
        JSON fresh = subject ? importer.run(*subject, stringMember(manifest, "person"), limit)
                             : importer.run(stringMember(manifest, "person"), stringMember(manifest, "person_uuid"),
                                            limit);
        return retainPrevious(std::move(fresh), manifest);
    } catch (...) {
        kept.restoreIfReplaced();
        throw;
    }
}

JSON StudioActions::retainPrevious(JSON fresh, const JSON& previous) const
{
    // Previous photos the import did not bring follow the fresh ones, in their previous order.
    std::unordered_set<std::string> freshIDs;
    const auto freshPhotos = arrayMember(fresh, "photos");
    JSON::Array photos(freshPhotos.begin(), freshPhotos.end());
    for (const JSON& photo : photos)
        freshIDs.insert(photoID(photo));
    for (const JSON& photo : arrayMember(previous, "photos"))
        if (!freshIDs.contains(photoID(photo)))
            photos.push_back(photo);
    fresh.set("photos", JSON(std::move(photos)));

    // Removed photos stay removed, also when the import found them again.
    JSON result = ProjectStore::withoutRemoved(std::move(fresh), store.removedPhotos());

    // Favourites follow the library; a friend's upload keeps its own.
    const std::vector<std::string> favoriteList = ids(result, "favorite_ids");
    const std::unordered_set<std::string> favorites(favoriteList.begin(), favoriteList.end());
    const auto merged = arrayMember(result, "photos");
    JSON::Array marked(merged.begin(), merged.end());
    for (JSON& photo : marked)
        if (!isUpload(photo))
            photo.set("favorite", favorites.contains(photoID(photo)));
    result.set("photos", JSON(std::move(marked)));

    // What earlier imports looked at. A manifest that never listed its sample is judged by its pool:
    // every photo of the library in it, the duplicates set aside and the photos that failed.
    std::vector<std::string> previousSample = ids(previous, "sampled_ids");
    if (previousSample.empty()) {
        for (const JSON& photo : arrayMember(previous, "photos"))
            if (!isUpload(photo))
                previousSample.push_back(photoID(photo));
        for (std::string& id : ids(previous, "duplicates_removed"))
            previousSample.push_back(std::move(id));
        for (const JSON& error : arrayMember(previous, "errors"))
            if (auto id = error.asObject() ? stringMember(error, "id") : std::nullopt)
                previousSample.push_back(std::move(*id));
    }
    // std::string orders by bytes, which for UTF-8 is the order of code points.
    std::set<std::string> sampled(previousSample.begin(), previousSample.end());
    for (std::string& id : ids(result, "sampled_ids"))
        sampled.insert(std::move(id));
    result.set("sampled_ids", JSON::strings(std::vector<std::string>(sampled.begin(), sampled.end())));
    result.set("sample_count", JSON(sampled.size()));

    // A duplicate that is a photo of the pool again is no longer one.
    std::set<std::string> duplicates;
    for (std::string& id : ids(result, "duplicates_removed"))
        duplicates.insert(std::move(id));
    for (std::string& id : ids(previous, "duplicates_removed"))
        duplicates.insert(std::move(id));
    for (const JSON& photo : arrayMember(result, "photos"))
        duplicates.erase(photoID(photo));
    result.set("duplicates_removed", JSON::strings(std::vector<std::string>(duplicates.begin(), duplicates.end())));

    result.writePythonFile(store.data() / "manifest.json");
    return result;
}

}  // namespace rirazovar
