#pragma once
// The decoders behind ImageFiles: JPEG, PNG, HEIF, TIFF and WebP from bytes in memory, with the pixels
// as stored and what is needed to show them (colour profile, orientation, alpha). Every size that
// comes from a file header is checked against one bound before anything is allocated for it.
#include <cstdint>
#include <exception>
#include <memory>
#include <span>
#include <vector>

namespace rirazovar::ImageDecoding {

// The largest image a decoder accepts: 2^17 pixels on a side and 2^28 pixels in all (about 268 MP,
// several times the largest poster the engine reads).
inline constexpr std::int64_t maxSide = std::int64_t{1} << 17;
inline constexpr std::int64_t maxPixels = std::int64_t{1} << 28;

enum class ColourModel { gray, rgb, cmyk };

struct DecodedImage {
    std::int64_t width = 0;
    std::int64_t height = 0;
    ColourModel model = ColourModel::rgb;
    bool alpha = false;           // a last channel of straight (not premultiplied) alpha
    bool invertedCmyk = false;    // Adobe's CMYK, stored as 255 minus the ink
    std::vector<std::uint8_t> pixels;  // width × height × channels(), interleaved
    std::vector<std::uint8_t> iccProfile;
    int orientation = 1;          // EXIF orientation 1…8 still to be applied

    [[nodiscard]] int channels() const;
};

// Why a decode failed: the file was not recognised or its header was unusable (identify), or the
// header was fine but the pixels could not be decoded (pixels).
class DecodeFailure : public std::exception {
public:
    enum class Stage { identify, pixels };
    explicit DecodeFailure(Stage stage) : stage(stage) {}
    Stage stage;
    [[nodiscard]] const char* what() const noexcept override
    {
        return stage == Stage::identify ? "unrecognised image" : "undecodable image";
    }
};

// The first image of the file. With containerTransforms, a HEIF image comes out with its stored
// rotation and mirroring applied (they are part of the container, not of an orientation tag);
// without, every image is as stored. Throws DecodeFailure.
[[nodiscard]] DecodedImage decode(std::span<const std::uint8_t> bytes, bool containerTransforms);

// A JPEG file of grey or RGB pixels decoded a few rows at a time, top to bottom, with the same pixels
// as decode gives, for readers that use the rows as they come and never need the whole image.
class JpegRows {
public:
    // Reads the header; throws DecodeFailure(identify) for anything but a JPEG whose pixels decode as
    // grey or RGB, or whose size breaks the bound.
    explicit JpegRows(std::span<const std::uint8_t> bytes);
    // The same file decoded at the smallest of the decoder's scales, eighths of the stored size (each
    // side rounded up), that still has at least coverWidth × coverHeight pixels; at the stored size
    // when no smaller scale does. A reduced scale gives other pixels than a reduction of the full
    // decode: for pictures that are only looked at small.
    JpegRows(std::span<const std::uint8_t> bytes, std::int64_t coverWidth, std::int64_t coverHeight);
    ~JpegRows();
    JpegRows(const JpegRows&) = delete;
    JpegRows& operator=(const JpegRows&) = delete;

    [[nodiscard]] std::int64_t width() const;
    [[nodiscard]] std::int64_t height() const;
    [[nodiscard]] int channels() const;  // 1 for grey, 3 for RGB
    // Decodes the next rows, at most `rows` of width × channels bytes each, into out; returns how many
    // (0 once every row is read). Throws DecodeFailure(pixels) for data that does not decode.
    std::int64_t read(std::uint8_t* out, std::int64_t rows);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// Checks header dimensions against the bound; throws DecodeFailure(identify) when they break it.
void requirePlausibleSize(std::int64_t width, std::int64_t height);

}  // namespace rirazovar::ImageDecoding
