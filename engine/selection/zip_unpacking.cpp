#include "engine/selection/zip_unpacking.h"

#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <unordered_set>
#include <vector>

#include <archive.h>
#include <archive_entry.h>

namespace rirazovar::ZipUnpacking {

namespace {

namespace fs = std::filesystem;

using Reader = std::unique_ptr<archive, decltype(&archive_read_free)>;
using Writer = std::unique_ptr<archive, decltype(&archive_write_free)>;
using Entry = std::unique_ptr<archive_entry, decltype(&archive_entry_free)>;

// The relative path an entry is written to, or none when it is not written: anything but a regular
// file, an encrypted entry, an absolute name or one with a ".." part, one more folders deep than the
// limit, and what a folder gathering passes over (hidden parts, "__MACOSX", names without a media
// extension).
std::optional<fs::path> destinationOf(archive_entry* entry, std::size_t depth)
{
    if (archive_entry_filetype(entry) != AE_IFREG || archive_entry_hardlink(entry) != nullptr ||
        archive_entry_symlink(entry) != nullptr || archive_entry_is_encrypted(entry))
        return std::nullopt;
    const char* raw = archive_entry_pathname_utf8(entry);
    if (raw == nullptr)
        raw = archive_entry_pathname(entry);
    if (raw == nullptr || raw[0] == '/')
        return std::nullopt;
    fs::path destination;
    std::string_view rest(raw);
    std::string_view last;
    std::size_t parts = 0;
    while (!rest.empty()) {
        const std::size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view() : rest.substr(slash + 1);
        if (part.empty() || part == ".")
            continue;
        if (part == ".." || part.front() == '.' || part == "__MACOSX" || ++parts > depth + 1)
            return std::nullopt;
        destination /= part;
        last = part;
    }
    if (last.empty() || !Uploads::hasMediaExtension(last))
        return std::nullopt;
    return destination;
}

// The most bytes written between two looks at the disk's room, so that what others write to the disk
// in the meantime is seen in time.
constexpr std::uint64_t roomLookEvery = std::uint64_t{64} << 20;

// One archive's unpacking: where its files go, its own size, and what it has written.
struct ArchiveRun {
    fs::path folder;  // absolute: the disk's room is asked for it
    std::uint64_t archiveBytes = 0;
    std::uint64_t written = 0;  // every byte written for this archive, also those of files dropped again
    bool stopped = false;       // stopped as a bomb: nothing more of this archive is written
};

void noteShortfall(Tally& tally, Shortfall shortfall)
{
    if (tally.shortfall == Shortfall::none)
        tally.shortfall = shortfall;
}

// True when a block of this size may be written: the archive stays below its bomb's size and the
// disk keeps its margin. Otherwise the archive stops (a bomb), or the whole expansion does (no room).
bool mayWrite(std::uint64_t size, const Uploads::UnpackLimits& limits, Tally& tally, ArchiveRun& run)
{
    const std::uint64_t written = run.written + size;
    // written > bombRatio × the archive's size, without the product's overflow.
    const bool farBeyondItsSize = limits.bombRatio == 0 || written / limits.bombRatio > run.archiveBytes ||
                                  (written / limits.bombRatio == run.archiveBytes && written % limits.bombRatio != 0);
    if (written > limits.bombAllowance && farBeyondItsSize) {
        run.stopped = true;
        noteShortfall(tally, Shortfall::bomb);
        return false;
    }
    if (size > tally.roomLeft) {
        // A file system that does not tell its room is asked again after as many bytes.
        const std::optional<std::uint64_t> room = limits.room ? limits.room(run.folder) : std::nullopt;
        tally.roomLeft = room ? std::min(*room, roomLookEvery) : roomLookEvery;
        if (size > tally.roomLeft) {
            tally.full = true;
            noteShortfall(tally, Shortfall::diskRoom);
            return false;
        }
    }
    tally.roomLeft -= size;
    run.written = written;
    return true;
}

// Copies the data of the current entry to the open file; false when the file is to be dropped: its
// data could not be read or written whole, or it reached a limit.
bool copyData(archive* reader, archive* disk, const Uploads::UnpackLimits& limits, Tally& tally, ArchiveRun& run)
{
    std::uint64_t written = 0;
    for (;;) {
        const void* block = nullptr;
        std::size_t size = 0;
        la_int64_t offset = 0;
        const int status = archive_read_data_block(reader, &block, &size, &offset);
        if (status == ARCHIVE_EOF)
            return true;
        if (status < ARCHIVE_WARN || offset < 0)
            return false;
        const std::uint64_t end = std::max(written, static_cast<std::uint64_t>(offset)) + size;
        if (end > limits.entryBytes)
            return false;
        if (tally.bytes + size > limits.totalBytes) {
            tally.full = true;
            return false;
        }
        if (!mayWrite(size, limits, tally, run))
            return false;
        if (archive_write_data_block(disk, block, size, offset) < ARCHIVE_WARN)
            return false;
        written = end;
        tally.bytes += size;
    }
}

// Unpacks on the calling thread, the entries' paths joined to base (empty: the working folder).
void unpackHere(const fs::path& archivePath, const fs::path& base, int extraFlags,
                const Uploads::UnpackLimits& limits, Tally& tally, ArchiveRun& run)
{
    const Reader reader(archive_read_new(), archive_read_free);
    if (!reader || archive_read_support_format_zip(reader.get()) != ARCHIVE_OK ||
        archive_read_open_filename(reader.get(), archivePath.c_str(), 64 * 1024) != ARCHIVE_OK)
        return;
    const Writer disk(archive_write_disk_new(), archive_write_free);
    if (!disk)
        return;
    // No owner, permission, attribute or time flag: the files are the user's own, with the usual mode.
    archive_write_disk_set_options(disk.get(),
                                   ARCHIVE_EXTRACT_SECURE_NODOTDOT | ARCHIVE_EXTRACT_SECURE_SYMLINKS | extraFlags);

    // The folders made so far for this archive's files, by their relative path.
    std::unordered_set<std::string> folders;
    while (!tally.full && !run.stopped) {
        archive_entry* entry = nullptr;
        const int status = archive_read_next_header(reader.get(), &entry);
        if (status == ARCHIVE_EOF || status < ARCHIVE_WARN)
            break;
        const auto destination = destinationOf(entry, limits.depth);
        if (!destination)
            continue;  // its data is skipped by the next header
        if (tally.files >= limits.files) {
            tally.full = true;
            break;
        }
        // The disk writer makes every missing folder above the file.
        std::vector<std::string> newFolders;
        for (fs::path above = destination->parent_path(); !above.empty(); above = above.parent_path())
            if (!folders.contains(above.string()))
                newFolders.push_back(above.string());
        if (tally.folders + newFolders.size() > limits.folders) {
            tally.full = true;
            break;
        }
        tally.folders += newFolders.size();
        folders.insert(newFolders.begin(), newFolders.end());
        const fs::path path = base / *destination;
        // A fresh entry carries only the name and kind: no size an archive declares (the disk writer
        // would extend the file to it), no owner, mode or times.
        const Entry file(archive_entry_new(), archive_entry_free);
        archive_entry_set_pathname(file.get(), path.c_str());
        archive_entry_set_filetype(file.get(), AE_IFREG);
        archive_entry_set_perm(file.get(), 0644);
        if (archive_write_header(disk.get(), file.get()) < ARCHIVE_WARN)
            continue;
        const bool whole = copyData(reader.get(), disk.get(), limits, tally, run);
        const bool finished = archive_write_finish_entry(disk.get()) >= ARCHIVE_WARN;
        if (whole && finished) {
            ++tally.files;
        } else {
            std::error_code ignored;  // a partial file that cannot be removed is left; it is not listed
            fs::remove(path, ignored);
        }
    }
}

}  // namespace

bool unpack(const fs::path& archive, const fs::path& folder, const Uploads::UnpackLimits& limits, Tally& tally,
            Paths paths)
{
    // The relative way opens the archive after its thread has moved into the folder: a relative name
    // is resolved first, from the caller's working folder.
    std::error_code error;
    fs::path source = fs::absolute(archive, error);
    if (error)
        source = archive;
    ArchiveRun run;
    run.folder = fs::absolute(folder, error);
    if (error)
        run.folder = folder;
    run.archiveBytes = fs::file_size(source, error);
    if (error)
        run.archiveBytes = 0;  // an archive that cannot be measured may write its allowance only
    bool ran = false;
    // A thread of its own: the relative way changes the working folder, which must not move under the
    // other threads of the process.
    std::thread worker([&] {
        try {
            if (paths == Paths::relative) {
                if (::unshare(CLONE_FS) != 0)
                    return;
                const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
                if (fd < 0)
                    return;
                const bool entered = ::fchdir(fd) == 0;
                ::close(fd);
                if (!entered)
                    return;
                ran = true;
                unpackHere(source, fs::path(), ARCHIVE_EXTRACT_SECURE_NOABSOLUTEPATHS, limits, tally, run);
            } else {
                // Every part of the resolved path is a real folder, so the check against writing
                // through links looks at nothing but what the archive makes.
                std::error_code failure;
                const fs::path base = fs::canonical(folder, failure);
                ran = true;
                if (!failure)
                    unpackHere(source, base, 0, limits, tally, run);
            }
        } catch (const std::exception&) {
            // Unpacking never fails: what could not be written is left out of the list.
        }
    });
    worker.join();
    return ran;
}

void unpack(const fs::path& archive, const fs::path& folder, const Uploads::UnpackLimits& limits, Tally& tally)
{
    if (!unpack(archive, folder, limits, tally, Paths::relative))
        unpack(archive, folder, limits, tally, Paths::absolute);
}

}  // namespace rirazovar::ZipUnpacking
