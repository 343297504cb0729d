#pragma once
// A project's videos: the user's own and the movies of its best live photos, each stored once under
// the digest of its bytes in data/videos/ and listed in data/videos/catalog.json. Here: the import of
// one video, the catalogue, and the show copies, the small upright silent H.264 movies the show plays.
// Everything runs on the calling thread; the files are the only state.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/project/project_store.h"
#include "engine/selection/byte_reader.h"
#include "engine/selection/movie_file.h"

namespace rirazovar::Videos {

// The largest video that can be imported, 2^31 bytes; its message calls it "2 GB".
inline constexpr std::int64_t maxVideoBytes = 2147483648;
// The accepted file-name extensions, lower case with their dot.
inline constexpr std::array<std::string_view, 3> extensions{".mp4", ".mov", ".m4v"};

// What the probe found of a movie: its first video track with a positive width, if any, and its
// duration in seconds (NaN when the movie states none).
struct Probe {
    std::optional<MovieFile::Track> track;
    double duration = 0;
};

struct Size {
    std::int64_t width = 0;
    std::int64_t height = 0;
    friend bool operator==(const Size&, const Size&) = default;
};

// Stores the first `length` bytes of the reader as a video of the project under the name the user
// knew it by (a path of either slash is reduced to its last component, and its control characters to
// spaces: storedName). Returns {"id", "filename",
// "duplicate", "media_type"}; "duplicate" is true, and nothing is written, when the catalogue already
// holds the same bytes, a live-photo movie among them. The bytes pass through a file named
// ".incoming-<UUID><extension>" that no way out leaves behind. Throws EngineError with what the user
// must change, and the file system's errors and the movie's MovieError unchanged.
JSON importVideo(const ProjectStore& store, ByteReader& reader, std::int64_t length, std::string_view filename);

// The catalogue's records of a project's data folder in file order; empty when it is missing,
// unreadable, does not parse or holds no array. Never throws.
[[nodiscard]] std::vector<JSON> load(const std::filesystem::path& data);

// True when bytes 4 to 7 of the file's start name one of the ISO media boxes ("ftyp", "moov", "mdat",
// "wide", "free", "skip", "pnot"); false for fewer than 8 bytes.
[[nodiscard]] bool looksLikeISOMedia(std::span<const std::uint8_t> bytes);

// The probe of a movie; throws EngineError "This file could not be read as a supported video." when
// the movie cannot be read or asked.
[[nodiscard]] Probe probe(const MovieFile& movie);

// The show's entries of the catalogue, one per record in order: {"id", "url", "duration_seconds",
// "purpose", "photo"}, the duration capped at 12 seconds and 8 where the record has none. Never throws.
[[nodiscard]] std::vector<JSON> manifest(const std::filesystem::path& data);

// The show copy of the stored video with that id, data/show/videos/<id>-<key>.mp4, made on first use.
// The key changes with the stored file's size and modification time, so a changed file gets a new
// copy. Throws EngineError "Unknown video." or "Missing video." when there is no such stored video,
// the errors of writeScreenCopy, and the file system's errors.
[[nodiscard]] std::filesystem::path screenVideo(std::string_view id, const std::filesystem::path& data);

// A frame of width × height fitted into a square box: the long side becomes the box, the short side
// keeps the aspect ratio; both even. Both sides must be positive.
[[nodiscard]] Size screenSize(std::int64_t width, std::int64_t height, std::int64_t box);

// Writes the show copy of a stored video to the destination: the first video track turned upright,
// fitted into 720 × 720, at 30 frames per second (source frames repeated or dropped), at most 12
// seconds, H.264 at 2,500,000 bit/s in MPEG-4 with its index at the front, no sound. Throws
// MovieError when the movie cannot be asked, EngineError "This file has no video track." when it has
// no usable one, and "This video could not be prepared. " with the reason when decoding, encoding or
// writing fails; a failed run may leave a partial destination for the caller to remove.
void writeScreenCopy(const std::filesystem::path& source, const std::filesystem::path& destination);

}  // namespace rirazovar::Videos
