#pragma once
// An H.264 movie being written frame by frame: pictures encoded through libx264 at a fixed frame rate
// into an MPEG-4 file whose index moves to the front when it is finished. The show copies are written
// with it, and so is any movie the application draws itself.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

#include "engine/selection/videos.h"

struct AVFrame;

namespace rirazovar::Videos {

// The colour description a movie states (primaries, transfer and matrix, as the media library numbers
// them); 2 is "unspecified".
struct MovieColours {
    int primaries = 2;
    int transfer = 2;
    int matrix = 2;
};

class H264MovieWriter {
public:
    // Opens the file (an existing one is replaced) and writes the movie's header. Every error of the
    // encoder or of the file is EngineError "This video could not be prepared. " with the reason.
    H264MovieWriter(const std::filesystem::path& destination, Size size, int framesPerSecond, std::int64_t bitRate,
                    MovieColours colours = {});
    ~H264MovieWriter();
    H264MovieWriter(const H264MovieWriter&) = delete;
    H264MovieWriter& operator=(const H264MovieWriter&) = delete;

    // A 4:2:0 picture of the movie's size as frame n, shown at n / framesPerSecond seconds. The encoder
    // may keep the picture's buffers: a caller that draws into it again makes it writable first.
    void append(AVFrame& picture, std::int64_t n);
    // Rows of 8-bit blue, green, red and alpha pixels of the movie's size, bytesPerRow apart, as frame n;
    // converted to 4:2:0 (video range) first.
    void appendBGRA(std::span<const std::uint8_t> pixels, std::int64_t bytesPerRow, std::int64_t n);
    // Flushes the encoder and writes the index; throws "The video has no frames." when none was given.
    void finish();

private:
    struct Parts;
    std::unique_ptr<Parts> parts_;
};

}  // namespace rirazovar::Videos
