#pragma once
// Reading back the show videos the tests write: what ffprobe says of the video track, the pictures
// decoded to R'G'B', the packets as stored, and the sound decoded. Throws std::runtime_error.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::testing {

// ffprobe's description of the first stream of that kind ("video" or "audio"); null when none.
[[nodiscard]] JSON probedStream(const std::filesystem::path& movie, const std::string& kind);

// One decoded picture: packed 8-bit R'G'B', `width` × 3 bytes a row.
struct DecodedPicture {
    std::int64_t index = 0;  // in presentation order
    double time = 0;         // seconds
    int width = 0;
    int height = 0;
    const std::uint8_t* rgb = nullptr;

    // The mean level of each colour over a rectangle of pixels.
    [[nodiscard]] std::array<double, 3> mean(int x, int y, int w, int h) const;
};
// Decodes every picture of the first video track, converted with the matrix the track is tagged with.
void eachPicture(const std::filesystem::path& movie, const std::function<void(const DecodedPicture& picture)>& visit);

// The stored packets of the first video track, in file order.
struct StoredPackets {
    std::vector<std::vector<std::uint8_t>> data;
    std::vector<double> keyFrameTimes;  // seconds (presentation), in file order
};
[[nodiscard]] StoredPackets storedPackets(const std::filesystem::path& movie);

// The first audio track decoded: its rate, its channels, and the first channel's samples in floats.
struct DecodedSound {
    int sampleRate = 0;
    int channels = 0;
    std::vector<float> samples;
};
[[nodiscard]] DecodedSound decodedSound(const std::filesystem::path& movie);

// Writes a tone as a sound file: a sine of `hertz` at amplitude 0.5, `seconds` long, at `sampleRate`,
// stereo; the format follows the extension (".wav", ".m4a", ".mp3"…).
void writeTone(const std::filesystem::path& file, double seconds, double hertz = 440, int sampleRate = 44'100);

}  // namespace rirazovar::testing
