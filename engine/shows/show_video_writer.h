#pragma once
// The movie the show is recorded into: captured pictures of the show page, one frame at a time, encoded
// as H.264 (libx264, High profile) or HEVC (libx265, Main profile, "hvc1") at the codec's average bit
// rate, with a key frame at least every two seconds, tagged BT.709 in video range, in an MPEG-4 file
// without sound whose index lies before its media (a browser plays it while it downloads). Each frame
// may be darkened towards black, which makes the fades between scenes.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>

#include "engine/shows/show_video_options.h"

namespace rirazovar::ShowVideo {

// One captured picture: rows of 32-bit pixels, top row first, `stride` bytes from one row to the next.
// Alpha is premultiplied and ignored: the picture counts as drawn over black. The pixels are only
// borrowed.
struct Picture {
    // The order of a pixel's four bytes: B, G, R, A (Qt's ARGB32 on a little-endian machine), or R, G,
    // B, A (as a graphics card reads its pictures back, Qt's RGBA8888).
    enum class Order { bgra, rgba };

    const std::uint8_t* pixels = nullptr;
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t stride = 0;
    Order order = Order::bgra;
};

class Writer {
public:
    // Starts the movie at output, a path where no file is yet, with the size, frame rate and codec of the
    // options. Throws EngineError: the media library's text when the file cannot be made, else "The video
    // could not be started.".
    Writer(const std::filesystem::path& output, const Options& options);
    // A writer neither finished nor cancelled is cancelled.
    ~Writer();
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    [[nodiscard]] Options::Size size() const;
    [[nodiscard]] std::int64_t fps() const;
    // The frames appended so far; frame n is shown at n ÷ fps seconds.
    [[nodiscard]] std::int64_t frames() const;

    // Appends the picture as the next frame, scaled to the movie's size (without keeping its aspect
    // ratio) and darkened: 0 or less leaves it as it is, 1 or more makes it black. A picture that
    // cannot be drawn (no pixels, no size, rows shorter than its width) throws EngineError "A video
    // frame could not be drawn." and is not counted: the next picture takes its time. The encoder's
    // failure throws its own text. Blocks while the encoder works.
    void append(const Picture& picture, double darkness);
    // Closes the movie. Throws EngineError: the media library's text, or "The video could not be
    // finished." when the movie holds no frame.
    void finish();
    // Abandons the movie: the file is removed.
    void cancel();

private:
    struct Encoding;
    std::unique_ptr<Encoding> encoding_;
    Options::Size size_;
    std::int64_t fps_;
    std::int64_t frames_ = 0;
};

// The darkening of frame `frame` of a scene of perScene frames: 1 − d ÷ w, where d is the distance in
// frames to the nearer end of the scene and w the fade width of 0.7 s (0.7 × fps frames), while d < w;
// else 0. The first and the last frame are black.
[[nodiscard]] double darkness(std::int64_t frame, std::int64_t perScene, std::int64_t fps);
// The darkening at the end of a pass with `remaining` seconds left: 0 for none or 0.7 s and more, else
// 1 − max(remaining, 0) ÷ 0.7.
[[nodiscard]] double fadeOut(std::optional<double> remaining);

}  // namespace rirazovar::ShowVideo
