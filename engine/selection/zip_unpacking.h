#pragma once
// Safe unpacking of the zip archives a user adds: only the media files a folder gathering would take
// are written, each inside the archive's own folder, within the limits of one expansion.
#include <cstddef>
#include <cstdint>
#include <filesystem>

#include "engine/selection/uploads.h"

namespace rirazovar::ZipUnpacking {

// Why an archive was not unpacked to its end, beyond the counted limits.
enum class Shortfall { none, diskRoom, bomb };

// What the unpacking of one expansion has written so far, over all of its archives.
struct Tally {
    std::uint64_t bytes = 0;  // every byte written, also those of files dropped again
    std::size_t files = 0;    // files written whole
    std::size_t folders = 0;  // folders made for the files
    bool full = false;        // a limit of the expansion was reached: nothing more is unpacked
    // The first archive that stopped short of its end for its disk or as a bomb, and why; a disk
    // without room also makes the tally full.
    Shortfall shortfall = Shortfall::none;
    // The bytes that may still be written before the disk's room is asked again.
    std::uint64_t roomLeft = 0;
};

// How the entries' paths reach the disk. Relative: the unpacking runs on a thread with a working
// folder of its own, the archive's folder, so that libarchive refuses absolute names itself as well.
// Absolute: below the folder's resolved path, where the system lets no thread have its own working
// folder (a sandbox that forbids unshare(2)). Both refuse ".." and writing through links.
enum class Paths { relative, absolute };

// Writes the regular files of the zip archive whose names are safe relative paths (no "..", not
// absolute, no hidden part, nothing under "__MACOSX", no more folders deep than the limit) and end in
// a media extension, below folder, which must exist. Links, devices, folders and encrypted entries are
// passed over, and no owner, permission, attribute or time is restored. A relative archive name is
// taken from the caller's working folder. Never fails: an archive that cannot be read, or an entry
// that cannot be written whole, gives no file. The disk's room is asked before the first byte and
// again at least every 64 MiB written; an archive stopped for its disk or as a bomb keeps the files
// written whole before, and its shortfall is noted in the tally.
void unpack(const std::filesystem::path& archive, const std::filesystem::path& folder,
            const Uploads::UnpackLimits& limits, Tally& tally);

// The same in one chosen way. False, with nothing written, when the relative way is not open to
// this process.
bool unpack(const std::filesystem::path& archive, const std::filesystem::path& folder,
            const Uploads::UnpackLimits& limits, Tally& tally, Paths paths);

}  // namespace rirazovar::ZipUnpacking
