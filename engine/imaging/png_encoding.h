#pragma once
// PNG files of large canvases, encoded in parallel: the rows are filtered and deflated in independent
// strips, each strip one IDAT chunk, which together form one zlib stream. Strips can be handed over
// while the rows below them are still being drawn. The file marks sRGB (or grey) and the resolution
// in dots per inch. Four bands are RGB with straight (not premultiplied) alpha.
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::PngEncoding {

// The deflate effort of ISA-L's igzip, 0 (fastest) to 3; higher values count as 3. Matches reach back
// only 8 bytes (two RGB pixels): on filtered rows longer ones cost more than the literals they replace.
// So level 1 writes print posters of photographs a little smaller than zlib's level 4 with its strategy
// for filtered rows, about ten times as fast.
inline constexpr int defaultLevel = 1;

// Takes the bytes of the file in order; never called by two threads at once.
using Sink = std::function<void(std::span<const std::uint8_t> bytes)>;

// The PNG of an image whose rows become final from the top down. Every strip of final rows is
// filtered and deflated as a task of its own, in parallel with the strips before it and with whatever
// still draws the rows below, and its chunk goes to the sink as soon as the chunks above it have gone.
class StripEncoder {
public:
    // A 1-, 3- or 4-band image with at least one pixel; the header goes to the sink at once.
    StripEncoder(std::int64_t width, std::int64_t height, std::int64_t bands, int dpi, Sink sink,
                 int level = defaultLevel);
    // Waits for the strips still being encoded.
    ~StripEncoder();
    StripEncoder(const StripEncoder&) = delete;
    StripEncoder& operator=(const StripEncoder&) = delete;

    // Rows [0, rows) of the image are final: nothing writes them any more, and they stay readable
    // until finish returns. pixels holds every row of the image, top to bottom, without gaps.
    void rowsFinished(std::span<const std::uint8_t> pixels, std::int64_t rows);
    // Every row is final: encodes the strips left, waits for all and hands the end of the file to the
    // sink. Throws the first error of a strip or of the sink (std::runtime_error when deflate fails).
    void finish(std::span<const std::uint8_t> pixels);

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The whole file of a 1-, 3- or 4-band image with at least one pixel.
[[nodiscard]] std::vector<std::uint8_t> encode(const PillowImage& image, int dpi, int level = defaultLevel);

// The pixels per metre a PNG records for a resolution in dots per inch (300 → 11811).
[[nodiscard]] std::uint32_t pixelsPerMetre(int dpi);

}  // namespace rirazovar::PngEncoding
