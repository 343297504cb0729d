#include "engine/project/project_store.h"

#include <unordered_set>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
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
    JSON removed = JSON::parseFile(file);
    return removed.asArray() ? removed : JSON::array();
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
