#pragma once
// The door between image files and PillowImage: a photo as stored or as shown, and JPEG or PNG files
// written in one step.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/imaging/pillow_image.h"
#include "engine/imaging/png_encoding.h"

namespace rirazovar::ImageFiles {

// The one failure of reading and writing images; the description is the message shown.
class ReadError : public std::exception {
public:
    explicit ReadError(std::string description) : description(std::move(description)) {}

    std::string description;

    [[nodiscard]] const char* what() const noexcept override { return description.c_str(); }

    friend bool operator==(const ReadError& a, const ReadError& b) { return a.description == b.description; }
};

// The first image of the file as stored: no orientation applied, the file's own RGB values (CMYK and
// other models converted to sRGB). 1 band for a grey image, 3 otherwise; transparency lies over black.
[[nodiscard]] PillowImage rawPixels(const std::filesystem::path& path);

// rawPixels resampled to width × height over the whole image with the filter: the pixels of
// rawPixels(path).resize(width, height, filter), or of rawPixels(path) when it has that size. A grey or
// RGB JPEG is decoded a few rows at a time straight into the resampling and is never held whole.
// Throws as rawPixels does.
[[nodiscard]] PillowImage rawPixelsResized(const std::filesystem::path& path, std::int64_t width,
                                           std::int64_t height, PillowImage::Filter filter);
// rawPixelsResized at several sizes from one decode, with the size the file stores.
struct ResizedPixels {
    PillowImage::Size stored;
    std::vector<PillowImage> images;  // one per size asked for, in their order
};
[[nodiscard]] ResizedPixels rawPixelsResized(const std::filesystem::path& path,
                                             std::span<const PillowImage::Size> sizes, PillowImage::Filter filter);

// The file's pixels as stored, with no fewer than width × height of them where the decoder can give
// fewer cheaply: a grey or RGB JPEG is decoded at the smallest of its decoder's scales (eighths of
// the stored size) that still covers width × height, which differs from reducing the whole decode by
// the decoder's own rounding; any other file, or a JPEG that no scale covers, comes whole as
// rawPixels gives it. For pictures drawn small. Throws as rawPixels does.
[[nodiscard]] PillowImage rawPixelsCovering(const std::filesystem::path& path, std::int64_t width,
                                            std::int64_t height);

// The first image of the file as stored, always 3 bands, with the ICC profile its pixels are in: the
// bytes embedded in an RGB image, when Little CMS reads them as an RGB profile; none otherwise. Grey
// and CMYK images come out in sRGB as rawPixels gives them (any profile of theirs does not describe
// those pixels), and an image without a usable profile is taken as sRGB by its readers.
struct PixelsAndProfile {
    PillowImage image;
    std::optional<std::vector<std::uint8_t>> profile;
};
[[nodiscard]] PixelsAndProfile rawPixelsAndProfile(const std::filesystem::path& path);

// The pixels and profile rawPixelsAndProfile gives, handed out a few rows at a time from the top. An
// 8-bit grey or RGB PNG without palette, transparency, profile or interlacing (the print PNGs this
// system writes) is decoded from its file as the rows are asked for, and neither file nor pixels are
// ever held whole; any other image is decoded whole when the reading starts.
class RawRows {
public:
    // Reads the file's header, or the whole image where it must. Throws ReadError as rawPixelsAndProfile
    // does for a file it cannot take.
    explicit RawRows(const std::filesystem::path& path);
    // The rows of a grey or RGB image already in memory (grey values given in all three bands), in the
    // profile given (none: sRGB). Other band counts are a caller's fault (std::invalid_argument).
    explicit RawRows(PillowImage image, std::optional<std::vector<std::uint8_t>> profile = {});
    ~RawRows();
    RawRows(RawRows&&) noexcept;
    RawRows& operator=(RawRows&&) noexcept;

    [[nodiscard]] std::int64_t width() const { return width_; }
    [[nodiscard]] std::int64_t height() const { return height_; }
    [[nodiscard]] const std::optional<std::vector<std::uint8_t>>& profile() const { return profile_; }

    // The next rows, at most `rows`, as R, G, B into out (room for rows × width × 3 bytes); returns how
    // many (0 once every row is read). Throws ReadError "cannot identify image file '<path>'" when
    // the file turns out to be damaged on the way.
    std::int64_t read(std::uint8_t* out, std::int64_t rows);

    // read in two steps, for a reader that runs them side by side on different rows: take holds the
    // next rows, at most `rows`, in a batch as the file stores them (for a PNG read by rows: inflated,
    // still filtered) and returns how many; decode turns a batch into R, G, B in out. Batches are taken
    // in order and decoded in the same order, each once; the two steps may run on different threads,
    // never two of either at once. Both throw as read does.
    struct Batch {
        std::vector<std::uint8_t> stored;
        std::int64_t first = 0;  // its first row
        std::int64_t rows = 0;
    };
    std::int64_t take(Batch& batch, std::int64_t rows);
    void decode(const Batch& batch, std::uint8_t* out);

private:
    struct Decoding;
    std::filesystem::path path_;
    std::int64_t width_ = 0, height_ = 0;
    std::optional<std::vector<std::uint8_t>> profile_;
    std::unique_ptr<Decoding> decoding_;  // rows still in the file,
    std::optional<PillowImage> whole_;    // or the image decoded whole
    std::int64_t rowsTaken_ = 0;
    Batch batch_;                         // of read
};

// The photo at full size as it is meant to be seen: orientation applied, colours converted from any
// embedded profile to sRGB, always 3 bands; transparency lies over black.
[[nodiscard]] PillowImage openPhoto(const std::filesystem::path& path);

// Writes a 1- or 3-band image as JPEG (extension "jpg" or "jpeg" in any case, quality 0…100, 75 when
// absent) or else PNG. Readers of the path see the old file or the whole new one: the image goes
// through a FileReplacement, a hidden sibling that replaces the target in one step. Creates missing
// folders. Throws ReadError ("cannot write <path>: <the system's reason>" when the file system refuses
// the file), or std::filesystem::filesystem_error when a folder cannot be made.
void save(const PillowImage& image, const std::filesystem::path& path, std::optional<int> quality = {});

// A 1- or 3-band image as the bytes of a baseline JPEG file (quality 0…100), made in memory; none when
// the image has no pixels or another band count, or the encoder fails.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> jpegData(const PillowImage& image, int quality);

// A print resolution in dots per inch; its own type so that it never passes for a JPEG quality.
struct Dpi {
    int value = 300;
};

// Writes a 1-, 3- or 4-band image as PNG whatever the extension: grey, or RGB (with straight alpha for
// 4 bands) marked sRGB, with the resolution recorded, encoded in parallel for print-size canvases.
// Replaces the target in one step like the save above; throws the same errors.
void save(const PillowImage& image, const std::filesystem::path& path, Dpi dpi);

class ImageFileReplacement;

// The same file as save(image, path, dpi) gives, written while the image is still being drawn from the
// top down: the rows handed over as final are encoded in parallel tasks and written to the hidden
// sibling as they come, and commit finishes the file and puts it in place. Dropped without a commit,
// it waits for its tasks, removes the hidden sibling and leaves the target as it was.
class PngWriting {
public:
    // Creates the target's missing folders and the hidden sibling. Throws like save.
    PngWriting(const std::filesystem::path& path, std::int64_t width, std::int64_t height, std::int64_t bands, Dpi dpi);
    ~PngWriting();
    PngWriting(const PngWriting&) = delete;
    PngWriting& operator=(const PngWriting&) = delete;

    // Rows [0, rows) of the image (of the size given above) are final: they stay as they are, in the
    // same pixel storage, until commit returns or the writing is dropped.
    void rowsFinished(const PillowImage& image, std::int64_t rows);
    // Every row is final: writes the rest, flushes the file and replaces the target. Throws like save.
    void commit(const PillowImage& image);

private:
    std::filesystem::path path_;
    std::unique_ptr<ImageFileReplacement> file_;
    std::unique_ptr<PngEncoding::StripEncoder> encoder_;
};

}  // namespace rirazovar::ImageFiles
