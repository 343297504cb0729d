// Preparing one photo from a 2048 × 1536 library preview (the size a build reads up to 500 times):
// the whole preparation on one thread and on four, and its stages on all cores.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <tbb/global_control.h>

#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/selection/photo_metrics.h"
#include "engine/selection/trial_importer.h"

namespace {

using namespace rirazovar;

// A photo-like picture: a sky darkening upwards, rolling hills and a little grain, so that the JPEG
// has the size and the decoder the work of a real preview.
PillowImage landscape(std::int64_t width, std::int64_t height)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    std::mt19937 random(11);
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            const double hill = height * (0.6 + 0.08 * std::sin(x * 0.01) + 0.03 * std::sin(x * 0.047));
            const double grain = static_cast<double>(random() % 17) - 8.0;
            double r, g, b;
            if (static_cast<double>(y) < hill) {
                const double t = static_cast<double>(y) / hill;
                r = 90 + 120 * t, g = 140 + 90 * t, b = 220 + 20 * t;
            } else {
                const double t = (static_cast<double>(y) - hill) / (height - hill + 1);
                r = 60 + 40 * std::sin(x * 0.2) * (1 - t), g = 120 - 50 * t, b = 40;
            }
            auto* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
            p[0] = static_cast<std::uint8_t>(std::clamp(r + grain, 0.0, 255.0));
            p[1] = static_cast<std::uint8_t>(std::clamp(g + grain, 0.0, 255.0));
            p[2] = static_cast<std::uint8_t>(std::clamp(b + grain, 0.0, 255.0));
        }
    return PillowImage(width, height, 3, std::move(pixels));
}

// A scratch folder with a project and one preview, removed at exit.
struct Scratch {
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rirazovar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        preview = folder / "preview.jpeg";
        ImageFiles::save(landscape(2048, 1536), preview, 92);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::filesystem::path preview;
};

const Scratch& scratch()
{
    static const Scratch instance;
    return instance;
}

void preparePhoto(benchmark::State& state)
{
    const tbb::global_control limit(tbb::global_control::max_allowed_parallelism,
                                    static_cast<std::size_t>(state.range(0)));
    const TrialImporter importer(ProjectStore(scratch().folder / "project"), std::nullopt);
    const JSON record = JSON::object({{"id", "9A3E5C1B-0000-4000-8000-000000000001"},
                                      {"source_path", scratch().preview.string()},
                                      {"faces", JSON::parse("[[0.42, 0.3, 0.55, 0.48]]")},
                                      {"score", 0.5}});
    for (auto _ : state)
        benchmark::DoNotOptimize(importer.preparePhoto(record, true));
}

void decodePreview(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(ImageFiles::openPhoto(scratch().preview));
}

void measureCrop(benchmark::State& state)
{
    const PillowImage preview = ImageFiles::openPhoto(scratch().preview);
    for (auto _ : state)
        benchmark::DoNotOptimize(PhotoMath::metrics(preview.crop({256, 0, 1792, 1536})));
}

// The three reductions and the three JPEG files written.
void saveFiles(benchmark::State& state)
{
    const PillowImage preview = ImageFiles::openPhoto(scratch().preview);
    const PillowImage crop = preview.crop({256, 0, 1792, 1536});
    const auto folder = scratch().folder / "saved";
    for (auto _ : state) {
        ImageFiles::save(preview.thumbnail(1400, 1400), folder / "preview.jpg", 90);
        const PillowImage tile = crop.thumbnail(1000, 1000);
        ImageFiles::save(tile, folder / "tile.jpg", 94);
        ImageFiles::save(tile.thumbnail(220, 220), folder / "thumb.jpg", 85);
    }
}

}  // namespace

BENCHMARK(preparePhoto)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(decodePreview)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(measureCrop)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(saveFiles)->Unit(benchmark::kMillisecond)->UseRealTime();
