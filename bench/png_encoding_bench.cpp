// Writing the print image: a 35 MP A2 poster (7016 × 4961 RGB) as PNG, with libpng at its defaults on
// one thread (zlib level 6, adaptive filters) against the strip-parallel encoder (igzip) at its levels
// and several thread counts. The "bytes" counter is the file size.
#include <csetjmp>
#include <cstdint>
#include <random>
#include <vector>

#include <benchmark/benchmark.h>
#include <png.h>
#include <tbb/global_control.h>

#include "engine/imaging/pillow_image.h"
#include "engine/imaging/png_encoding.h"

namespace {

using rirazovar::PillowImage;

// A poster-like canvas: a light ground with a grid of photo tiles, each a smooth two-way gradient with
// a little sensor noise, so that the filters and deflate meet photographic content.
const PillowImage& poster()
{
    static const PillowImage image = [] {
        constexpr std::int64_t width = 7016, height = 4961, tile = 420, gap = 24;
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3), 0);
        std::mt19937 random(11);
        std::normal_distribution<double> noise(0.0, 2.5);
        std::uniform_int_distribution<int> colour(20, 235);
        const std::int64_t columns = width / (tile + gap) + 1, rows = height / (tile + gap) + 1;
        std::vector<std::array<int, 6>> tiles(static_cast<std::size_t>(columns * rows));
        for (auto& t : tiles)
            for (auto& c : t)
                c = colour(random);
        for (std::int64_t y = 0; y < height; ++y)
            for (std::int64_t x = 0; x < width; ++x) {
                auto* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
                const std::int64_t tx = x % (tile + gap), ty = y % (tile + gap);
                if (tx >= tile || ty >= tile) {
                    p[0] = 246, p[1] = 242, p[2] = 233;
                    continue;
                }
                const auto& t = tiles[static_cast<std::size_t>(y / (tile + gap) * columns + x / (tile + gap))];
                const double u = static_cast<double>(tx) / tile, v = static_cast<double>(ty) / tile;
                for (int c = 0; c < 3; ++c) {
                    const double value = t[static_cast<std::size_t>(c)] * (1 - u) * (1 - v / 2) +
                                         t[static_cast<std::size_t>(c + 3)] * u * (0.5 + v / 2) + noise(random);
                    p[c] = static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0));
                }
            }
        return PillowImage(width, height, 3, std::move(pixels));
    }();
    return image;
}

struct Memory {
    std::vector<std::uint8_t> bytes;
};

void appendData(png_structp png, png_bytep data, png_size_t length)
{
    auto* memory = static_cast<Memory*>(png_get_io_ptr(png));
    memory->bytes.insert(memory->bytes.end(), data, data + length);
}

std::size_t libpngDefaults(const PillowImage& image)
{
    Memory memory;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return 0;
    }
    png_set_write_fn(png, &memory, appendData, nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width()), static_cast<png_uint_32>(image.height()), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_pHYs(png, info, 11811, 11811, PNG_RESOLUTION_METER);
    png_write_info(png, info);
    const auto rowBytes = static_cast<std::size_t>(image.width() * 3);
    for (std::int64_t y = 0; y < image.height(); ++y)
        png_write_row(png, const_cast<png_bytep>(image.pixels().data() + static_cast<std::size_t>(y) * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return memory.bytes.size();
}

void BM_LibpngDefaultsOneThread(benchmark::State& state)
{
    const auto& image = poster();
    std::size_t size = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(size = libpngDefaults(image));
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_LibpngDefaultsOneThread)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

// Arguments: igzip level, threads.
void BM_ParallelStrips(benchmark::State& state)
{
    const auto& image = poster();
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(state.range(1)));
    std::size_t size = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(size = rirazovar::PngEncoding::encode(image, 300, static_cast<int>(state.range(0))).size());
    state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_ParallelStrips)
    ->ArgsProduct({{0, 1, 2, 3}, {1, 4, 8}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

}  // namespace
