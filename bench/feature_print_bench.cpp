// Feature prints: one 600 × 400 preview (decoded from its JPEG, and from pixels already in memory) on
// one core, and the bulk computation of 2,000 previews on one core and on all cores.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/selection/feature_print.h"
#include "engine/selection/suggestion_index.h"

namespace {

using namespace rirazovar;
namespace fs = std::filesystem;

// A photograph-like preview: smooth colour gradients with a few hard edges.
PillowImage preview(std::uint32_t seed)
{
    constexpr std::int64_t width = 600;
    constexpr std::int64_t height = 400;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            auto* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
            p[0] = static_cast<std::uint8_t>((x + seed * 37) % 256);
            p[1] = static_cast<std::uint8_t>((y * 2 + seed * 11) % 256);
            p[2] = static_cast<std::uint8_t>(((x / 50 + y / 40 + seed) % 2) * 200);
        }
    return PillowImage(width, height, 3, std::move(pixels));
}

struct Previews {
    fs::path data = fs::temp_directory_path() / ("feature-print-bench-" + std::to_string(::getpid()));
    std::vector<std::string> ids;

    Previews()
    {
        for (int i = 0; i < 2000; ++i) {
            ids.push_back("p" + std::to_string(i));
            ImageFiles::save(preview(static_cast<std::uint32_t>(i % 50)), data / "previews" / (ids.back() + ".jpg"));
        }
    }
    ~Previews() { fs::remove_all(data); }
};

void printOfPixels(benchmark::State& state)
{
    const PillowImage image = preview(1);
    for (auto _ : state)
        benchmark::DoNotOptimize(FeaturePrint::compute(image));
}
BENCHMARK(printOfPixels)->Unit(benchmark::kMillisecond);

void printOfJpeg(benchmark::State& state)
{
    static const Previews previews;
    const fs::path file = previews.data / "previews" / "p1.jpg";
    for (auto _ : state)
        benchmark::DoNotOptimize(FeaturePrint::ofFile(file));
}
BENCHMARK(printOfJpeg)->Unit(benchmark::kMillisecond);

// Indexing 2,000 previews from scratch (no stored vector files) with the given number of threads.
void index2000(benchmark::State& state)
{
    static const Previews previews;
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(previews.data / "similarity");
        SuggestionIndex index(previews.data);
        state.ResumeTiming();
        benchmark::DoNotOptimize(index.vectors(previews.ids, [] { return false; }));
    }
}
BENCHMARK(index2000)->Arg(1)->Arg(4)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
