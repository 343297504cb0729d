#pragma once
// A PNG held in memory as libpng reads it, set up alike for the header probe and the decoder: the
// library's failures jump back to the caller's setjmp (png_jmpbuf), its warnings are dropped, and no
// chunk makes it reserve more than chunkLimit bytes, whatever length the chunk declares.
#include <cstddef>
#include <cstdint>
#include <span>

#include <png.h>

namespace rirazovar {

class PngMemoryReading {
public:
    // The most one chunk may hold before the image data: far above any profile, text or EXIF block.
    static constexpr png_alloc_size_t chunkLimit = png_alloc_size_t{16} << 20;

    // The bytes must outlive the reading.
    explicit PngMemoryReading(std::span<const std::uint8_t> bytes);
    ~PngMemoryReading();
    PngMemoryReading(const PngMemoryReading&) = delete;
    PngMemoryReading& operator=(const PngMemoryReading&) = delete;

    // False when libpng had no memory for its structures; nothing else may be called then.
    [[nodiscard]] bool ready() const { return png_ != nullptr && info_ != nullptr; }
    [[nodiscard]] png_structp png() const { return png_; }
    [[nodiscard]] png_infop info() const { return info_; }

private:
    static void read(png_structp png, png_bytep data, std::size_t length);
    static void fail(png_structp png, png_const_charp message);
    static void warn(png_structp png, png_const_charp message);

    std::span<const std::uint8_t> bytes_;
    std::size_t offset_ = 0;
    png_structp png_ = nullptr;
    png_infop info_ = nullptr;
};

}  // namespace rirazovar
