// Compressing the printer PDF's image strips: an A2 portrait print (4961 × 7016) of real photographs
// as CMYK, 128 rows a strip, each strip through the horizontal predictor and then zlib() at one
// DEFLATE level, on one thread as the export runs. The "bytes" counter is the sum of the strips.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/print/page_geometry.h"
#include "engine/print/pdf_writer.h"
#include "bench/peak_memory.h"
#include "tests/support/test_files.h"

namespace {

using rirazovar::PillowImage;

constexpr std::int64_t width = 4961, height = 7016;

// Real photographs shipped with scikit-image (Debian's python3-skimage, installed by scripts/setup).
const std::filesystem::path samples = "/usr/lib/python3/dist-packages/skimage/data";
const char* const photographs[] = {"astronaut.png", "coffee.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png",
                                   "hubble_deep_field.jpg", "retina.jpg", "ihc.png"};

// A mosaic of photo tiles (380 px with 24 px gaps on an ivory ground) as CMYK: black from the darkest
// channel, the rest as cyan, magenta and yellow, which is close enough to a profile's output for the
// encoder's sake.
const std::vector<std::uint8_t>& cmykPrint()
{
    static const std::vector<std::uint8_t> pixels = [] {
        constexpr std::int64_t tile = 380, pitch = 404;
        std::vector<PillowImage> tiles;
        for (const char* name : photographs) {
            const PillowImage photo = rirazovar::ImageFiles::openPhoto(samples / name);
            const std::int64_t side = std::min(photo.width(), photo.height());
            const std::int64_t left = (photo.width() - side) / 2, top = (photo.height() - side) / 2;
            tiles.push_back(photo.crop({left, top, left + side, top + side})
                                .resize(tile, tile, PillowImage::Filter::bicubic));
        }
        std::vector<std::uint8_t> cmyk(static_cast<std::size_t>(width * height * 4));
        for (std::int64_t y = 0; y < height; ++y)
            for (std::int64_t x = 0; x < width; ++x) {
                std::uint8_t r = 246, g = 242, b = 233;
                if (x % pitch < tile && y % pitch < tile) {
                    const auto& source = tiles[static_cast<std::size_t>((x / pitch * 5 + y / pitch * 3) % 8)];
                    const auto* p = &source.pixels()[static_cast<std::size_t>(((y % pitch) * tile + x % pitch) * 3)];
                    r = p[0], g = p[1], b = p[2];
                }
                const int k = 255 - std::max({r, g, b});
                auto* q = &cmyk[static_cast<std::size_t>((y * width + x) * 4)];
                q[0] = static_cast<std::uint8_t>(255 - r - k);
                q[1] = static_cast<std::uint8_t>(255 - g - k);
                q[2] = static_cast<std::uint8_t>(255 - b - k);
                q[3] = static_cast<std::uint8_t>(k);
            }
        return cmyk;
    }();
    return pixels;
}

// The horizontal predictor of four 8-bit colours: each byte less the same colour of the pixel before.
std::vector<std::uint8_t> predicted(const std::uint8_t* strip, std::int64_t rows)
{
    std::vector<std::uint8_t> output(strip, strip + rows * width * 4);
    for (std::int64_t y = 0; y < rows; ++y) {
        const std::uint8_t* in = strip + y * width * 4;
        std::uint8_t* out = output.data() + y * width * 4;
        for (std::int64_t i = 4; i < width * 4; ++i)
            out[i] = static_cast<std::uint8_t>(in[i] - in[i - 4]);
    }
    return output;
}

// Argument: the DEFLATE level, igzip's effort 0 to 3.
void BM_PrintStrips(benchmark::State& state)
{
    const auto& print = cmykPrint();
    const int level = static_cast<int>(state.range(0));
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::int64_t y0 = 0; y0 < height; y0 += rirazovar::PrinterPDF::stripRows) {
            const std::int64_t rows = std::min(rirazovar::PrinterPDF::stripRows, height - y0);
            const auto strip = predicted(print.data() + y0 * width * 4, rows);
            bytes += rirazovar::PrinterPDF::zlib(strip, level).size();
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["ratio"] = static_cast<double>(bytes) / static_cast<double>(print.size());
}
BENCHMARK(BM_PrintStrips)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Writing the table of a whole print: the compressed strips at level 1 as streams, then the file. The
// bytes stream out through one buffer, so writing should add next to nothing to the table's own memory
// ("added_kb", the rise of the peak resident size during the writes).
void BM_WriteTable(benchmark::State& state)
{
    const auto& print = cmykPrint();
    rirazovar::PrinterPDF::ObjectTable table;
    for (std::int64_t y0 = 0; y0 < height; y0 += rirazovar::PrinterPDF::stripRows) {
        const std::int64_t rows = std::min(rirazovar::PrinterPDF::stripRows, height - y0);
        (void)table.addStream(rirazovar::PrinterPDF::zlib(predicted(print.data() + y0 * width * 4, rows), 1),
                              "/Type /XObject /Subtype /Image /Filter /FlateDecode");
    }
    const std::int64_t catalog = table.reserve();
    table.set(catalog, "<< /Type /Catalog >>");
    const rirazovar::testing::TemporaryFolder folder;
    rirazovar::bench::resetPeakMemory();
    const double before = rirazovar::bench::peakMemoryKilobytes();
    for (auto _ : state)
        table.write(folder / "print.pdf", catalog, catalog);
    state.counters["added_kb"] = rirazovar::bench::peakMemoryKilobytes() - before;
    state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(folder / "print.pdf"));
}
BENCHMARK(BM_WriteTable)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
