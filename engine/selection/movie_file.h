#pragma once
// A movie file as the video code asks about it: can it be read, which video tracks it has, a track's
// natural size and preferred transform, and the movie's duration. Only ISO base media files (MP4,
// QuickTime) are read. Every answer comes on the calling thread; a question the file cannot answer
// throws MovieError with the library's text.
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

struct AVFormatContext;
struct AVStream;

namespace rirazovar {

// A movie that cannot be opened or asked; what() is the media library's own text.
class MovieError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class MovieFile {
public:
    // Pixels, as the track reports them.
    struct Size {
        double width = 0;
        double height = 0;
    };
    struct Rectangle {
        double x = 0, y = 0, width = 0, height = 0;
    };
    // How a player turns the stored frame upright: a point (x, y) of the frame, y growing downward,
    // goes to (a·x + c·y + tx, b·x + d·y + ty). A portrait phone video stored sideways has
    // a = 0, b = 1, c = −1, d = 0: the stored top row becomes the right column.
    struct Transform {
        double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

        // The rectangle at the origin with that size, transformed: the smallest rectangle holding it.
        [[nodiscard]] Rectangle bounds(Size size) const;
        friend bool operator==(const Transform&, const Transform&) = default;
    };
    // A track of the movie; its index among the file's streams.
    struct Track {
        int index = -1;
        friend bool operator==(const Track&, const Track&) = default;
    };

    // Opens the file and reads its header. Never throws: a file that cannot be opened as a movie is
    // not readable, and every other question about it throws.
    explicit MovieFile(const std::filesystem::path& path);
    ~MovieFile();
    MovieFile(const MovieFile&) = delete;
    MovieFile& operator=(const MovieFile&) = delete;

    [[nodiscard]] bool readable() const { return format_ != nullptr; }
    // The video tracks in file order; a cover picture is no video track. Empty for a movie without one.
    [[nodiscard]] std::vector<Track> videoTracks() const;
    // The stored frame size, before the preferred transform.
    [[nodiscard]] Size naturalSize(Track track) const;
    // The identity when the track carries no display matrix.
    [[nodiscard]] Transform preferredTransform(Track track) const;
    // Seconds, as the movie's header states them; NaN when it states none.
    [[nodiscard]] double duration() const;

    // The opened movie, for this layer's own reading of its frames; throws MovieError when not readable.
    [[nodiscard]] AVFormatContext* format() const;

private:
    [[nodiscard]] const AVStream& stream(Track track) const;

    AVFormatContext* format_ = nullptr;
    std::string openError_;
};

// The media library's text of one of its error codes.
[[nodiscard]] std::string mediaErrorText(int code);
// The result itself, unless it is an error code: then an EngineError with the library's text.
int checkedMediaResult(int result);
// Keeps the media library from writing to the standard error; its failures reach us as error codes.
void silenceMediaLibraryLog();

}  // namespace rirazovar
