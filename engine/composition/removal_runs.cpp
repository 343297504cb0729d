// What both removal actions share: the layout of the run without the photos, the removal records
// that keep each photo in data/removed.json, and the commit that writes the run, the records and the
// new current layout in that order, the last two as one edit.
//
// Nothing is deleted: the manifest keeps its records, data/removed.json hides them from every load.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/confined_path.h"
#include "engine/core/edit_journal.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/localization.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// The same text in every language: the record is data, not a message.
constexpr std::string_view removalReason = "Removed from project";
// Names tried for the copy of one run's unlisted data/removed.json before giving up.
constexpr int maximumAsideNames = 1000;

// Writes the bytes to a file that must not exist yet, and flushes them to the disk. False, and nothing
// made, when the name is taken.
bool writeNewFile(const fs::path& path, std::span<const std::uint8_t> bytes)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (errno == EEXIST)
            return false;
        throw fileSystemError("cannot create the file", path, errno);
    }
    const auto fail = [&](const char* what, int error) {
        ::close(fd);
        ::unlink(path.c_str());
        throw fileSystemError(what, path, error);
    };
    if (const int error = writeAll(fd, bytes))
        fail("cannot write the file", error);
    if (::fsync(fd) != 0)
        fail("cannot flush the file", errno);
    if (::close(fd) != 0) {
        const int error = errno;
        ::unlink(path.c_str());
        throw fileSystemError("cannot close the file", path, error);
    }
    return true;
}

// Keeps the bytes of a data/removed.json whose document is no list beside it, as
// data/removed-<run>.json (or removed-<run>-2.json … when an earlier copy has the name), before the
// commit replaces it with a list: whatever it held stays in the project.
void keepAside(const fs::path& data, const std::string& run, std::span<const std::uint8_t> bytes)
{
    for (int attempt = 1; attempt <= maximumAsideNames; ++attempt) {
        const std::string name =
            "removed-" + run + (attempt == 1 ? std::string() : "-" + std::to_string(attempt)) + ".json";
        const auto file = confinedPath(data, name);
        if (!file)
            throw EngineError(localized("Invalid run name."));
        if (writeNewFile(*file, bytes))
            return;
    }
    throw fileSystemError("no free name to keep the removed photos beside", data / "removed.json", EEXIST);
}

}  // namespace

JSON::Array StudioActions::removalRecords(std::span<const JSON> photos, const JSON& before,
                                          const std::string& run) const
{
    const std::string removedAt = isoTimestamp(now());
    const JSON* beforeID = before.find("id");
    JSON::Array records;
    records.reserve(photos.size());
    for (const JSON& photo : photos)
        records.push_back(JSON::object({
            {"photo", photo},
            {"removed_at", removedAt},
            {"before_id", beforeID != nullptr ? *beforeID : JSON()},
            {"removal_run_id", run},
            {"reason", removalReason},
        }));
    return records;
}

JSON StudioActions::removalLayout(std::span<const JSON> photos, JSON& current, const JSON& manifest,
                                  const std::string& run) const
{
    // The photos leave together with every photo removed before; these records only filter the
    // manifest, the commit makes the ones it writes.
    const JSON removed = store.removedPhotos();
    JSON::Array records(removed.asArray()->begin(), removed.asArray()->end());
    for (JSON& record : removalRecords(photos, current, run))
        records.push_back(std::move(record));
    const JSON inUse = ProjectStore::withoutRemoved(manifest, JSON(std::move(records)));

    current.set("pinned_ids", JSON::strings(store.recoverPins(current)));
    const JSON repaired = repairRemovedTiles(current, inUse);

    std::optional<JSON> result;
    if (sameTiles(repaired, current))
        result = reusePreview(current, repaired, run);
    if (!result)
        result = renderRepaired(current, repaired, inUse, run);

    const JSON* id = current.find("id");
    result->set("parent", id != nullptr ? *id : JSON());
    const JSON* density = current.find("density");
    result->set("density", density != nullptr ? *density : JSON("balanced"));
    return std::move(*result);
}

void StudioActions::recordRemoval(const JSON& layout, std::span<const JSON> photos, const JSON& before,
                                  const std::string& run) const
{
    const fs::path file = store.data() / "removed.json";
    JSON previous = JSON::array();
    // The bytes of a file that holds no list, kept aside before the list replaces it.
    std::optional<std::vector<std::uint8_t>> unlisted;
    if (fs::exists(file)) {  // throws for anything but a missing file
        std::vector<std::uint8_t> bytes = fileContents(file);
        JSON document = JSON::parse(std::span<const std::uint8_t>(bytes));
        if (document.asArray())
            previous = std::move(document);
        else
            unlisted = std::move(bytes);
    }

    store.writeLayout(layout, run);
    if (unlisted)
        keepAside(store.data(), run, *unlisted);

    JSON::Array records(previous.asArray()->begin(), previous.asArray()->end());
    for (JSON& record : removalRecords(photos, before, run))
        records.push_back(std::move(record));
    // The records and the current layout change as one: the journal keeps data/removed.json as it is,
    // and only the replacement of output/current.json commits the removal. A write that fails, or a
    // process stopped before that replacement, puts the kept file back (at once, or when the project
    // is next opened), so a photo is never hidden while the poster still shows it.
    EditJournal edit(store.root(), {file}, store.output() / "current.json");
    JSON(std::move(records)).writePythonFile(file);
    store.setCurrent(layout);
    edit.finish();
}

}  // namespace rirazovar
