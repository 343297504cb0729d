#include "engine/core/edit_journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "engine/core/confined_path.h"
#include "engine/core/file_contents.h"
#include "engine/core/file_replacement.h"
#include "engine/core/json.h"
#include "engine/core/json_members.h"
#include "engine/core/random_key.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// The journal of the edit in progress; folders whose names start with journalName and "-" are
// journals being made or already settled, left by a process that stopped before removing them.
constexpr std::string_view journalName = ".edit-journal";
constexpr std::string_view recordName = "journal.json";

// The answers of link(2) from a file system without second names for a file.
bool cannotLink(int error) { return error == EXDEV || error == EPERM || error == EMLINK || error == EOPNOTSUPP; }

// A name beside the journal that no settled journal has yet.
fs::path discardedName(const fs::path& folder) { return folder / (std::string(journalName) + "-" + randomHex(8)); }

// The status of a path itself (a link as a link); none when nothing has the name.
std::optional<struct stat> statusOf(const fs::path& path)
{
    struct stat status {};
    if (::lstat(path.c_str(), &status) == 0)
        return status;
    if (errno == ENOENT || errno == ENOTDIR)
        return std::nullopt;
    throw fileSystemError("cannot read", path, errno);
}

// True while the file is still the version kept (kept as missing: while it is missing).
bool stillKeptVersion(const fs::path& file, const std::optional<fs::path>& kept)
{
    const auto now = statusOf(file);
    const auto then = kept ? statusOf(*kept) : std::nullopt;
    if (!then || !now)
        return !then && !now;
    if (now->st_dev == then->st_dev && now->st_ino == then->st_ino)
        return true;
    // A copy, where the file system had no second name: the same bytes are the same version.
    return S_ISREG(now->st_mode) && S_ISREG(then->st_mode) && now->st_size == then->st_size &&
           fileContents(file) == fileContents(*kept);
}

// One entry of the journal: the file below the folder, and the name of its kept version in the
// journal (none when the file was missing).
struct Entry {
    fs::path file;
    std::optional<fs::path> kept;
};

// The entry as written; none for one that names no file inside the folder or keeps its version
// outside the journal, which no edit writes. The file's folder must lie inside the folder; the file
// itself is taken as the name it is, a link as a link, since a rename replaces the name.
std::optional<Entry> readEntry(const JSON& entry, const fs::path& folder, const fs::path& journal)
{
    const auto file = stringMember(entry, "file");
    if (!file)
        return std::nullopt;
    const fs::path relative(*file);
    const std::string name = relative.filename().string();
    const auto parent = relative.has_parent_path() ? confinedRelativePath(folder, relative.parent_path().string())
                                                   : std::optional<fs::path>(folder);
    if (!parent || !isSafeComponent(name))
        return std::nullopt;
    const fs::path path = *parent / name;
    const JSON* kept = entry.find("kept");
    if (kept == nullptr || kept->isNull())
        return Entry{path, std::nullopt};
    const auto keptName = kept->asString();
    if (!keptName || !isSafeComponent(*keptName))
        return std::nullopt;
    return Entry{path, journal / *keptName};
}

// Puts the kept version back in place of the file: the kept name itself, renamed, or the file
// removed when it was missing. A kept version already put back by an earlier settling is not there
// any more, and the file is what it was.
void putBack(const Entry& entry)
{
    if (entry.kept) {
        if (::rename(entry.kept->c_str(), entry.file.c_str()) != 0 && errno != ENOENT)
            throw fileSystemError("cannot put back the file an edit did not finish", entry.file, errno);
    } else if (::unlink(entry.file.c_str()) != 0 && errno != ENOENT) {
        throw fileSystemError("cannot remove the file an edit did not finish", entry.file, errno);
    }
    flushFolder(entry.file.parent_path());
}

// True when the journal's commit file is no longer the version it kept (a journal without a
// readable commit entry counts as committed: it has nothing to put back against).
bool commitFileReplaced(const fs::path& folder, const JSON& record)
{
    const fs::path journal = folder / journalName;
    const JSON* commit = record.find("commit");
    const auto entry = commit ? readEntry(*commit, folder, journal) : std::nullopt;
    return !entry || !stillKeptVersion(entry->file, entry->kept);
}

bool committed(const fs::path& folder)
{
    return commitFileReplaced(folder, JSON::parseFile(folder / journalName / recordName));
}

// Renames the journal away (the step that ends it) and removes what it held; remains that cannot be
// removed now go with the next settling.
void discard(const fs::path& folder)
{
    const fs::path journal = folder / journalName;
    const fs::path discarded = discardedName(folder);
    if (::rename(journal.c_str(), discarded.c_str()) != 0)
        throw fileSystemError("cannot end the journal of an edit", journal, errno);
    std::error_code ignored;
    fs::remove_all(discarded, ignored);
}

// Removes the journals being made when their process stopped, and settled ones not yet removed.
void removeRemains(const fs::path& folder)
{
    const std::string prefix = std::string(journalName) + "-";
    std::error_code error;
    std::vector<fs::path> remains;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (it->path().filename().string().starts_with(prefix))
            remains.push_back(it->path());
    for (const fs::path& remain : remains)
        fs::remove_all(remain, error);  // what stays is tried again at the next settling
}

// What a reader without the lock knows of the folder at one moment: which journal is there, whether
// its edit committed, and when the folder's own entries last changed (a journal made or ended changes
// them). Two moments alike saw one state of the folder.
struct ReadingState {
    std::optional<std::pair<dev_t, ino_t>> journal;
    bool committed = true;
    timespec folderChanged{};
    // The files whose kept versions are read, while the edit has not committed.
    std::vector<Entry> kept;

    [[nodiscard]] bool sameMoment(const ReadingState& other) const
    {
        return journal == other.journal && committed == other.committed &&
               folderChanged.tv_sec == other.folderChanged.tv_sec &&
               folderChanged.tv_nsec == other.folderChanged.tv_nsec;
    }
};

ReadingState readingState(const fs::path& folder)
{
    ReadingState state;
    if (const auto status = statusOf(folder))
        state.folderChanged = status->st_mtim;
    const fs::path journal = folder / journalName;
    const auto status = statusOf(journal);
    if (!status || !S_ISDIR(status->st_mode))
        return state;
    state.journal = std::pair(status->st_dev, status->st_ino);
    try {
        const JSON record = JSON::parseFile(journal / recordName);
        state.committed = commitFileReplaced(folder, record);
        if (state.committed)
            return state;
        if (const JSON* commit = record.find("commit"))
            if (auto entry = readEntry(*commit, folder, journal))
                state.kept.push_back(std::move(*entry));
        for (const JSON& element : arrayMember(record, "files"))
            if (auto entry = readEntry(element, folder, journal))
                state.kept.push_back(std::move(*entry));
    } catch (const std::exception&) {
        // A journal that went while it was read shows at the next look; one that does not read is the
        // next writer's to settle, and until then the files are read as they are.
        state.committed = true;
        state.kept.clear();
    }
    return state;
}

}  // namespace

EditJournal::EditJournal(fs::path folder, const std::vector<fs::path>& files, const fs::path& commitFile)
    : folder_(std::move(folder))
{
    settle(folder_);
    // Made under a name of its own, and given the journal's name only once it is whole.
    const fs::path staging = discardedName(folder_);
    if (::mkdir(staging.c_str(), 0700) != 0)
        throw fileSystemError("cannot make the journal of an edit", staging, errno);
    try {
        int count = 0;
        const auto keep = [&](const fs::path& file) {
            const fs::path relative = file.lexically_relative(folder_);
            if (relative.empty() || *relative.begin() == "..")
                throw fileSystemError("cannot keep a file outside the project", file, EINVAL);
            const std::string name = std::to_string(count++);
            const fs::path kept = staging / name;
            JSON keptName = name;
            // A second name needs no space and leaves a link a link.
            if (::linkat(AT_FDCWD, file.c_str(), AT_FDCWD, kept.c_str(), 0) != 0) {
                const int error = errno;
                if (error == ENOENT)
                    keptName = JSON();
                else if (cannotLink(error))
                    replaceFile(kept, fileContents(file));
                else
                    throw fileSystemError("cannot keep the file", file, error);
            }
            return JSON::object({{"file", relative.generic_string()}, {"kept", std::move(keptName)}});
        };
        JSON commit = keep(commitFile);
        JSON::Array kept;
        for (const fs::path& file : files)
            kept.push_back(keep(file));
        JSON::object({{"commit", std::move(commit)}, {"files", JSON(std::move(kept))}})
            .writePythonFile(staging / recordName);
        const fs::path journal = folder_ / journalName;
        if (::rename(staging.c_str(), journal.c_str()) != 0)
            throw fileSystemError("cannot make the journal of an edit", journal, errno);
    } catch (...) {
        std::error_code ignored;  // the failure to make it is what the caller hears about
        fs::remove_all(staging, ignored);
        throw;
    }
    // The journal is on the disk before the first file of the edit changes.
    flushFolder(folder_);
    open_ = true;
}

EditJournal::~EditJournal()
{
    if (!open_)
        return;
    try {
        settle(folder_);
    } catch (...) {
        // The edit's own failure is on its way to the caller; the journal stays for the next holder.
    }
}

void EditJournal::finish()
{
    if (!open_)
        return;
    try {
        discard(folder_);
    } catch (const fs::filesystem_error&) {
        // An edit that replaced its commit file stands: the journal that could not go now is only
        // left for the destructor, or the next holder of the lock, to clear. Any other edit is undone.
        if (!committed(folder_))
            throw;
        return;
    }
    open_ = false;
}

void EditJournal::settle(const fs::path& folder)
{
    const fs::path journal = folder / journalName;
    const auto status = statusOf(journal);
    if (status && !S_ISDIR(status->st_mode)) {
        // No edit makes anything but a folder there; whatever it is would only stand in the way.
        if (::unlink(journal.c_str()) != 0 && errno != ENOENT)
            throw fileSystemError("cannot remove", journal, errno);
    } else if (status) {
        const JSON record = JSON::parseFile(journal / recordName);
        if (!commitFileReplaced(folder, record)) {
            for (const JSON& element : arrayMember(record, "files"))
                if (const auto entry = readEntry(element, folder, journal))
                    putBack(*entry);
        }
        discard(folder);
    }
    removeRemains(folder);
}

void EditJournal::readSettled(const fs::path& folder, const std::function<void(const Locate& locate)>& read)
{
    // Another writer's journal changes state at three moments (made, committed, ended), each a rename
    // or two; a reader that meets more changes than this in a row reads what it met last.
    constexpr int attempts = 8;
    for (int attempt = 1;; ++attempt) {
        const ReadingState state = readingState(folder);
        const Locate locate = [&state](const fs::path& file) -> std::optional<fs::path> {
            const fs::path wanted = file.lexically_normal();
            for (const Entry& entry : state.kept)
                if (entry.file.lexically_normal() == wanted)
                    return entry.kept;
            return file;
        };
        try {
            read(locate);
        } catch (...) {
            if (attempt < attempts && !readingState(folder).sameMoment(state))
                continue;
            throw;
        }
        if (attempt == attempts || readingState(folder).sameMoment(state))
            return;
    }
}

}  // namespace rirazovar
