#pragma once
// PNG files of large canvases, encoded in parallel: the rows are filtered and deflated in independent
// strips, each strip one IDAT chunk, which together form one zlib stream. The file marks sRGB (or grey)
// and the resolution in dots per inch.
#include <cstdint>
#include <vector>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::PngEncoding {

// The level chosen by measuring print-size posters: with the strategy for filtered rows it gives the
// size of libpng's defaults (level 6) in half its time on one core. Levels 1 to 3 ignore that strategy
// and come out 14 to 17 % larger.
inline constexpr int defaultLevel = 4;

// The whole file of a 1- or 3-band image with at least one pixel.
[[nodiscard]] std::vector<std::uint8_t> encode(const PillowImage& image, int dpi, int level = defaultLevel);

// The pixels per metre a PNG records for a resolution in dots per inch (300 → 11811).
[[nodiscard]] std::uint32_t pixelsPerMetre(int dpi);

}  // namespace rirazovar::PngEncoding
