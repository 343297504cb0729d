// Whole renders of a synthetic project of 500 photos into an A2 poster of about 500 tiles: a preview
// render from 300-pixel tiles, and a print render from 1500-pixel tiles that writes the 300 ppi PNG and
// the preview made from it. Each benchmark resets the process's peak resident memory first and
// reports the peak of its own renders as a counter (kilobytes).
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "engine/composition/renderer.h"
#include "engine/imaging/image_files.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
constexpr int photoCount = 500;

// A tile: a diagonal blend between two colours of the photo's own, with fine noise like a real photo.
PillowImage photoTile(int index, std::int64_t side)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side * 3));
    std::uint32_t seed = static_cast<std::uint32_t>(index) * 2246822519u + 7;
    const int r = index * 37 % 256, g = index * 71 % 256, b = index * 113 % 256;
    for (std::int64_t y = 0; y < side; ++y)
        for (std::int64_t x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const auto t = static_cast<int>((x + y) * 128 / (2 * side));
            const auto noise = static_cast<int>(seed >> 29);
            auto* p = &pixels[static_cast<std::size_t>((y * side + x) * 3)];
            p[0] = static_cast<std::uint8_t>((r + t + noise) & 255);
            p[1] = static_cast<std::uint8_t>((g + 2 * t + noise) & 255);
            p[2] = static_cast<std::uint8_t>((b + 255 - t + noise) & 255);
        }
    return PillowImage(side, side, 3, std::move(pixels));
}

// A project folder in the temporary folder with its manifest and both tile folders, made once.
struct BenchProject {
    std::filesystem::path root;
    JSON manifest;

    BenchProject()
    {
        root = std::filesystem::temp_directory_path() / ("rirazovar-render-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "data" / "tiles");
        std::filesystem::create_directories(root / "data" / "print_tiles");
        JSON::Array photos;
        for (int index = 0; index < photoCount; ++index)
            photos.push_back(JSON::object({{"id", "photo-" + std::to_string(index)},
                                           {"date", std::to_string(1980 + index % 45) + "-06-01T10:00:00"},
                                           {"score", JSON::fromDouble(static_cast<double>(index % 10) / 10.0)},
                                           {"favorite", index % 4 == 0}}));
        manifest = JSON::object({{"person", "Anna"}, {"photos", JSON(std::move(photos))}});
        tbb::parallel_for(0, photoCount, [&](int index) {
            const auto name = "photo-" + std::to_string(index) + ".jpg";
            ImageFiles::save(photoTile(index, 300), root / "data" / "tiles" / name, 90);
            ImageFiles::save(photoTile(index, 1500), root / "data" / "print_tiles" / name, 90);
        });
    }
    ~BenchProject() { std::filesystem::remove_all(root); }
};

const BenchProject& project()
{
    static const BenchProject made;
    return made;
}

using rirazovar::bench::peakMemoryKilobytes;
using rirazovar::bench::resetPeakMemory;

void renderPoster(benchmark::State& state, bool printSize)
{
    const auto& bench = project();
    const ProjectStore store(bench.root);
    Renderer::Options options;
    options.target = photoCount;
    options.textStyle = "modern";
    options.printSize = printSize;
    resetPeakMemory();
    std::int64_t tiles = 0;
    for (auto _ : state) {
        const JSON document = Renderer::render(store, assets, bench.manifest, options);
        tiles = *document["count"]->asInt();
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}

void previewRender(benchmark::State& state) { renderPoster(state, false); }
void printRender(benchmark::State& state) { renderPoster(state, true); }

BENCHMARK(previewRender)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(printRender)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
