#pragma once
// Photos the user adds, or friends send, as files, folders and zip archives: what was chosen becomes
// one sorted list of media files, and each image is checked and brought into the project's photo
// pool (stored, with its preview, tile, thumbnail and manifest record) or refused with the reason.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar::Uploads {

// --- Files, folders and archives ---

// The extensions of media files, lowercase and without the dot.
inline constexpr std::array<std::string_view, 14> mediaExtensions{
    "jpg", "jpeg", "png", "heic", "heif", "tif", "tiff", "webp", "mp4", "mov", "m4v", "webm", "mkv", "avi"};

// True when the name's extension, in any case, is one of them: "IMG_0001.JPG", not ".jpg" or "jpg".
[[nodiscard]] bool hasMediaExtension(std::string_view name);

// The most files one import takes; the caller refuses a longer list.
inline constexpr std::size_t maxFilesAtOnce = 1000;

// The bytes that unpacking may still write on the file system that holds a folder: what is free to
// this user, less the margin kept for the system and the project; none when the file system does not
// tell.
using DiskRoom = std::function<std::optional<std::uint64_t>(const std::filesystem::path& folder)>;

// The margin kept free on a file system of this many bytes: a twentieth of it, at least 1 GiB and at
// most 10 GiB.
[[nodiscard]] std::uint64_t diskMargin(std::uint64_t fileSystemBytes);

// The room statvfs(2) tells for the folder's file system: the bytes free to this user less diskMargin
// of its size (0 when fewer are free).
[[nodiscard]] std::optional<std::uint64_t> roomOnDisk(const std::filesystem::path& folder);

// What the unpacking of one expansion may write, counted on the bytes written, never on the sizes an
// archive declares, and on the folders made for the files. A file that would grow beyond entryBytes,
// or lies more than depth folders deep, is dropped and the unpacking goes on; reaching totalBytes,
// files or folders ends the unpacking, keeping the files written whole. So does a disk whose room
// (room) is used up, and an archive that writes more than bombAllowance bytes and more than bombRatio
// times its own size stops as a bomb: photos and videos barely shrink in a zip, so the archives of
// real photos stay far below both.
struct UnpackLimits {
    std::uint64_t entryBytes = std::uint64_t{2} << 30;   // one file: as large as an imported video may be
    std::uint64_t totalBytes = std::uint64_t{16} << 30;  // all files of one expansion
    std::size_t files = maxFilesAtOnce + 1;              // enough for the caller's refusal of too many
    std::size_t folders = 2 * maxFilesAtOnce;            // a folder or two for every file taken
    std::size_t depth = 32;                              // folders above a file, far more than any album needs
    std::uint64_t bombAllowance = std::uint64_t{256} << 20;  // what one archive may write whatever its size
    std::uint64_t bombRatio = 16;                            // and beyond that, times its own size
    DiskRoom room = roomOnDisk;
};

struct Expansion {
    std::vector<std::filesystem::path> files;
    // The folder the archives were unpacked into, when there was an archive; the caller removes it.
    std::optional<std::filesystem::path> temporary;
    // Why an archive was not unpacked whole, in the user's words, when the disk's room ran out or an
    // archive grew far beyond its own size; the files written whole before are among the files.
    std::optional<std::string> unpackingStopped;
};

// The media files among what was chosen, sorted by file name as a file manager lists them ("2.jpg"
// before "10.jpg"; equal names keep the order they were found in). A folder gives the media files
// below it: links are not followed, and hidden entries (a leading ".") and "__MACOSX" are passed
// over with what lies below them. A file is taken when its extension is a media extension; with
// archives, every file is taken, except that a ".zip" is unpacked into the private temporary folder
// (one sub-folder per archive) and gives the media files inside it. Never fails: what cannot be read
// is left out, and an archive that cannot be read gives no files but its folder still comes back.
[[nodiscard]] Expansion expand(std::span<const std::filesystem::path> urls, bool archives,
                               const UnpackLimits& limits = {});

// "2023-05-01T12:30:45" from a date of six numbers as EXIF and TIFF write it ("2023:05:01 12:30:45",
// separated by any number of ":" and " "); none when the text is not of that form, the year is not
// four characters, or a number lies outside its range (the day is not checked against the month).
[[nodiscard]] std::optional<std::string> isoDate(std::string_view text);

// --- Images ---

// The largest file taken: 50 MiB.
inline constexpr std::size_t maxUploadBytes = 52'428'800;

// The most pixels (width × height) of an image taken.
inline constexpr std::int64_t maxPixels = 89'478'485;

// The formats taken from other people.
inline constexpr std::array<std::string_view, 3> formatsFromOthers{"jpeg", "png", "heic"};

// "jpeg", "png", "heic", "tiff" or "webp", told by the first 16 bytes alone; none for anything else.
// The name is a literal that lives as long as the program.
[[nodiscard]] std::optional<std::string_view> sniff(std::span<const std::uint8_t> content);

// Brings one image into the project's photo pool, or throws EngineError with the reason it is
// refused (size, format, a friend's format, a removed photo, not an image, animation, pixel count),
// all judged before anything is written or decoded. A new image is stored under data/uploads/ with
// its preview, tile and thumbnail, and its record is appended to the manifest's "photos": first in
// data/manifest.json, then in `manifest`; its "filename" is the last part of the name given, with
// control characters as spaces (storedName). Returns {"id", "duplicate", "filename"}; an image already in
// the manifest (by its digest) gives that photo's id and file name with "duplicate" true, and nothing
// is written. Throws the file system's, parser's and image files' errors too; a failure once the
// image is stored (it does not decode, a file cannot be written) removes the stored image again and
// leaves `manifest` as it was, though a preview, tile or thumbnail already written stays. The content
// is only read: it is never copied. Imports into one project run one after another, each handed the
// manifest the last one left.
JSON importImage(const ProjectStore& store, JSON& manifest, std::span<const std::uint8_t> content,
                 std::string_view filename, bool include, const std::optional<std::string>& fallbackDate,
                 const std::optional<std::string>& sender, bool fromOthers);

}  // namespace rirazovar::Uploads
