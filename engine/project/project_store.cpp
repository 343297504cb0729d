#include "engine/project/project_store.h"

#include <cerrno>
#include <system_error>
#include <unordered_set>
#include <vector>

#include "engine/core/confined_path.h"
#include "engine/core/edit_journal.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/file_replacement.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"

namespace rirazovar {

namespace {

// True for an object with at least one pair; false for anything else.
bool isFilledObject(const JSON& value)
{
    const auto pairs = value.asObject();
    return pairs && !pairs->empty();
}

// The removal records of a document; none when it holds no array.
JSON removalRecords(JSON document) { return document.asArray() ? std::move(document) : JSON::array(); }

}  // namespace

std::filesystem::path ProjectStore::data() const { return ownFolder("data"); }

std::filesystem::path ProjectStore::output() const { return ownFolder("output"); }

std::filesystem::path ProjectStore::ownFolder(std::string_view name) const
{
    auto folder = confinedPath(root_, name);
    if (!folder)
        throw EngineError(localized("The folder “%@” of this project leads to a place outside the project.",
                                    {std::string(name)}));
    return std::move(*folder);
}

JSON ProjectStore::rawManifest() const { return JSON::parseFile(data() / "manifest.json"); }

JSON ProjectStore::loadManifest() const { return withoutRemoved(rawManifest(), removedPhotos()); }

JSON ProjectStore::removedPhotos() const
{
    const auto file = data() / "removed.json";
    if (!std::filesystem::exists(file))  // throws for anything but a missing file
        return JSON::array();
    return removalRecords(JSON::parseFile(file));
}

ProjectStore::Documents ProjectStore::settledDocuments() const
{
    Documents documents;
    EditJournal::readSettled(root_, [&](const EditJournal::Locate& locate) {
        // A file missing in the settled state is read as missing, whatever lies in its place now.
        const auto settled = [&](const std::filesystem::path& file) -> std::optional<JSON> {
            const auto path = locate(file);
            if (!path || !std::filesystem::exists(*path))  // throws for anything but a missing file
                return std::nullopt;
            return JSON::parseFile(*path);
        };
        const auto required = [&](const std::filesystem::path& file) {
            auto document = settled(file);
            if (!document)
                throw fileSystemError("cannot open the file", file, ENOENT);
            return std::move(*document);
        };
        documents = Documents{};
        try {
            const std::filesystem::path data = this->data();
            JSON removed = removalRecords(settled(data / "removed.json").value_or(JSON::array()));
            documents.manifest = withoutRemoved(required(data / "manifest.json"), removed);
            documents.removed = std::move(removed);
            documents.settings = settingsFrom(settled(data / "project.json"), documents.manifest);
            documents.current = required(output() / "current.json");
        } catch (...) {
            // Also the failure of a reading that met another writer's edit: read again, it goes.
            documents.failure = std::current_exception();
        }
    });
    return documents;
}

void ProjectStore::removeAbandonedWrites() const
{
    namespace fs = std::filesystem;
    const fs::path data = this->data();
    std::vector<fs::path> leftovers;
    for (const fs::path& top : {data, output()}) {
        // A folder that cannot be read keeps what it holds until an opening that can read it.
        std::error_code error;
        for (fs::recursive_directory_iterator it(top, fs::directory_options::skip_permission_denied, error), end;
             !error && it != end; it.increment(error)) {
            if (top == data && it.depth() == 0 && it->path().filename() == "originals")
                it.disable_recursion_pending();
            else if (isReplacementTemporaryName(it->path().filename().string()))
                leftovers.push_back(it->path());
        }
    }
    for (const fs::path& file : leftovers)
        (void)removeAbandonedTemporary(file);
}

JSON ProjectStore::withoutRemoved(JSON manifest, const JSON& removed)
{
    std::unordered_set<std::string> removedIDs;
    std::unordered_set<std::string> removedDigests;
    for (const JSON& record : removed.asArray().value_or(std::span<const JSON>{})) {
        const JSON* photo = record.find("photo");
        if (!photo || !photo->asObject())
            continue;
        if (auto id = stringMember(*photo, "id"))
            removedIDs.insert(std::move(*id));
        if (auto digest = stringMember(*photo, "sha256"); digest && !digest->empty())
            removedDigests.insert(std::move(*digest));
    }

    JSON::Array kept;
    for (const JSON& photo : arrayMember(manifest, "photos")) {
        if (!photo.asObject())
            continue;
        const auto id = stringMember(photo, "id");
        if (!id || removedIDs.contains(*id))
            continue;
        if (const auto digest = stringMember(photo, "sha256"); digest && removedDigests.contains(*digest))
            continue;
        kept.push_back(photo);
    }
    manifest.set("photos", JSON(std::move(kept)));
    return manifest;
}

bool ProjectStore::autoEligible(const JSON& photo, const std::set<std::string>& pinnedIDs)
{
    if (!isFilledObject(photo) || stringMember(photo, "source_kind") != "upload")
        return true;
    const JSON* status = photo.find("upload_status");
    if (!status || !status->asString() || *status->asString() == "approved")
        return true;
    return pinnedIDs.contains(stringMember(photo, "id").value_or(""));
}

bool ProjectStore::autoPlaced(const JSON& photo, const std::set<std::string>& pinnedIDs)
{
    if (!autoEligible(photo, pinnedIDs))
        return false;
    // A photo grouped into a repeated moment carries "moment_lead", whatever its value.
    if (!isFilledObject(photo) || !photo.find("moment_lead"))
        return true;
    if (pinnedIDs.contains(stringMember(photo, "id").value_or("")))
        return true;
    const JSON* mustInclude = photo.find("must_include");
    return mustInclude && mustInclude->truthy();
}

}  // namespace rirazovar
