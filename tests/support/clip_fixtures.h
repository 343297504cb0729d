#pragma once
// Short movies for the video tests, written and read back with FFmpeg's libraries. Every frame shows
// its own index as ten large black or white blocks in a 4 × 4 grid whose corner blocks tell which way
// is up, drawn so that the frame looks right once a player applies the display matrix: a test reads
// which source frame each frame of a copy shows, and whether the copy stands upright.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace rirazovar::testing {

struct Clip {
    enum class Codec { h264, hevc };

    Codec codec = Codec::h264;
    std::int64_t width = 320;  // the stored frame
    std::int64_t height = 240;
    std::int64_t framesPerSecond = 30;
    // The picture track lasts exactly this long, to the millisecond: the last frame is cut short
    // when the frames do not fill it.
    double seconds = 1.0;
    bool audio = false;  // an AAC track of a tone, no longer than the picture
    bool videoTrack = true;  // false: the tone alone, for a movie without pictures (needs audio)
    bool cover = false;      // a cover picture (a JPEG attached to the file), which is no video track
    bool indexFirst = false; // the index ("moov") before the media, as the show's videos are written
    int grain = 0;           // noise of up to ± this many levels over each frame: the codecs' work of real footage
    // a, b, c, d, tx, ty: a player shows the stored point (x, y) at (a·x + c·y + tx, b·x + d·y + ty).
    std::optional<std::array<double, 6>> displayMatrix{};

    // A phone's portrait movie stored sideways: turned a quarter clockwise to stand upright.
    [[nodiscard]] static std::array<double, 6> quarterTurn(std::int64_t storedHeight)
    {
        return {0, 1, -1, 0, static_cast<double>(storedHeight), 0};
    }
};

// Writes the clip; QuickTime for a name ending in ".mov", MPEG-4 otherwise. Throws std::runtime_error.
void writeClip(const std::filesystem::path& path, const Clip& clip);
// The bytes of the clip as that file would hold them.
[[nodiscard]] std::vector<std::uint8_t> clipBytes(const Clip& clip, const std::string& extension = ".mp4");

// What a movie file holds, as a test checks it.
struct ClipReading {
    std::int64_t videoTracks = 0;
    std::int64_t audioTracks = 0;
    std::int64_t coverPictures = 0;
    std::string codec;  // of the first video track, as the library names it: "h264", "hevc"
    std::int64_t width = 0;
    std::int64_t height = 0;
    double duration = 0;                    // seconds, as the header states them
    std::vector<double> frameTimes;         // seconds, in presentation order
    std::vector<std::int64_t> shownFrames;  // the source index each frame shows; -1 when unreadable or turned
    bool indexFirst = false;                // the movie's index ("moov") lies before its media ("mdat")
};

// Decodes every frame of the first video track. Throws std::runtime_error.
[[nodiscard]] ClipReading readClip(const std::filesystem::path& path);

}  // namespace rirazovar::testing
