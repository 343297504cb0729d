#pragma once
// The engine's raster: 8-bit pixels with interleaved bands, resampled to the byte as Pillow does it.
// Copies share pixels until one of them writes.
#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace rirazovar {

class PillowImage {
public:
    // Separable resampling kernels, with support radii 0.5, 1, 1, 2 and 3.
    enum class Filter { box, bilinear, hamming, bicubic, lanczos };
    // Boxes are (left, top, right, bottom) with right and bottom exclusive.
    struct Box {
        std::int64_t left, top, right, bottom;
        friend bool operator==(const Box&, const Box&) = default;
    };
    struct BoxF {
        double left, top, right, bottom;
        friend bool operator==(const BoxF&, const BoxF&) = default;
    };
    struct Size {
        std::int64_t width, height;
        friend bool operator==(const Size&, const Size&) = default;
    };

    // Pixels are rows top to bottom, pixels left to right, bands interleaved; their count must be
    // width × height × bands (std::invalid_argument otherwise: a caller's fault, never input's).
    PillowImage(std::int64_t width, std::int64_t height, std::int64_t bands, std::vector<std::uint8_t> pixels);
    // A 3-band image with every pixel set to one colour.
    PillowImage(std::int64_t width, std::int64_t height, std::array<std::uint8_t, 3> rgb);
    // A 1-band image with every pixel set to one value.
    [[nodiscard]] static PillowImage grey(std::int64_t width, std::int64_t height, std::uint8_t value);

    [[nodiscard]] std::int64_t width() const { return width_; }
    [[nodiscard]] std::int64_t height() const { return height_; }
    [[nodiscard]] std::int64_t bands() const { return bands_; }
    [[nodiscard]] std::span<const std::uint8_t> pixels() const { return pixels_->bytes; }
    // Writable pixels; storage shared with copies is copied first.
    [[nodiscard]] std::span<std::uint8_t> mutablePixels();
    // The byte of one band of pixel (x, y), which must lie inside the image.
    [[nodiscard]] std::uint8_t operator()(std::int64_t x, std::int64_t y, std::int64_t band) const;

    // A 3-band image as 1-band luminance (ITU-R 601 weights in 16-bit fixed point); others unchanged.
    [[nodiscard]] PillowImage gray() const;
    // A 1-band image with its value in all three bands; others unchanged.
    [[nodiscard]] PillowImage rgb() const;
    // The part inside the box; pixels of the box outside the image are zero.
    [[nodiscard]] PillowImage crop(Box box) const;
    // Separable two-pass resampling of the box (default the whole image) to width × height. With a
    // reducing gap (1 or more), large reductions first average whole blocks, keeping at least gap × the
    // output size.
    [[nodiscard]] PillowImage resize(std::int64_t width, std::int64_t height, Filter filter,
                                     std::optional<BoxF> box = {}, std::optional<double> reducingGap = {}) const;
    // Shrinks the box (default the whole image) by whole factors, averaging blocks; edge blocks may be smaller.
    [[nodiscard]] PillowImage reduce(std::int64_t xFactor, std::int64_t yFactor, std::optional<Box> box = {}) const;
    // The size a thumbnail within the bounds would have, keeping the aspect; absent when the image fits.
    [[nodiscard]] std::optional<Size> thumbnailSize(std::int64_t maxWidth, std::int64_t maxHeight) const;
    // Scaled down to thumbnailSize with bicubic and a reducing gap of 2; the image itself when it fits.
    [[nodiscard]] PillowImage thumbnail(std::int64_t maxWidth, std::int64_t maxHeight) const;

    friend bool operator==(const PillowImage& a, const PillowImage& b);

    // Resamples an image that arrives a few rows at a time from the top (a decoder's rows) to
    // width × height over the whole image, without holding it whole: only the rows resampled across
    // are kept. The result has the bytes of resize(width, height, filter) of the whole image (the
    // image itself when the sizes are equal).
    class RowResize {
    public:
        RowResize(std::int64_t sourceWidth, std::int64_t sourceHeight, std::int64_t bands, std::int64_t width,
                  std::int64_t height, Filter filter);
        ~RowResize();
        RowResize(const RowResize&) = delete;
        RowResize& operator=(const RowResize&) = delete;

        // The next `count` rows of the source, sourceWidth × bands bytes each, without gaps.
        void addRows(const std::uint8_t* rows, std::int64_t count);
        // The result, once every row of the source has been added (std::logic_error before).
        [[nodiscard]] PillowImage finish();

    private:
        struct State;
        std::unique_ptr<State> state_;
    };

private:
    // Pixels handed in as a vector stay in it; pixels that an operation writes in full are allocated
    // without being cleared first (clearing a poster costs as much as resampling it).
    struct Storage {
        std::vector<std::uint8_t> vector;
        std::unique_ptr<std::uint8_t[]> unwritten;
        std::span<std::uint8_t> bytes;
    };

    // An image whose every pixel byte the caller writes (through data()) before anyone reads it.
    [[nodiscard]] static PillowImage unwritten(std::int64_t width, std::int64_t height, std::int64_t bands);
    PillowImage(std::shared_ptr<Storage> storage, Size size, std::int64_t bands);
    // The pixel bytes of an image not yet shared.
    [[nodiscard]] std::uint8_t* data() { return pixels_->bytes.data(); }

    std::int64_t width_;
    std::int64_t height_;
    std::int64_t bands_;
    std::shared_ptr<Storage> pixels_;  // never null
};

// Asks the kernel to back a buffer of 16 MB or more with transparent huge pages, before it is first
// written. Only advice: where huge pages are off, or the advice is refused, the memory is as before.
void adviseHugePages(void* data, std::size_t size);

}  // namespace rirazovar
