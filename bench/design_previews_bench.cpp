// The six design previews of an A2 project of about 500 tiles made from 1000-pixel tile JPEGs, at a
// long edge of 720 pixels: the project's own six ideas (all landscape: one page), and the same ideas
// with the first three upright (two pages, the second reflowed). Each benchmark resets the process's
// peak resident memory first and reports the peak of its own calls as a counter (kilobytes).
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "engine/composition/design_previews.h"
#include "engine/composition/renderer.h"
#include "engine/imaging/image_files.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
constexpr int photoCount = 520;
constexpr std::int64_t tileSide = 1000;
constexpr std::int64_t longEdge = 720;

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

// A project folder in the temporary folder with its manifest, settings, tiles and a published layout
// of about 500 tiles, made once.
struct BenchProject {
    std::filesystem::path root;
    JSON manifest;
    JSON settings;
    JSON layout;

    BenchProject()
    {
        root = std::filesystem::temp_directory_path() / ("rirazovar-design-previews-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "data" / "tiles");
        JSON::Array photos;
        for (int index = 0; index < photoCount; ++index)
            photos.push_back(JSON::object({{"id", "photo-" + std::to_string(index)},
                                           {"date", std::to_string(1980 + index % 45) + "-06-01T10:00:00"},
                                           {"score", JSON::fromDouble(static_cast<double>(index % 10) / 10.0)},
                                           {"favorite", index % 4 == 0},
                                           {"color", JSON::array({index * 37 % 256, index * 71 % 256, index * 113 % 256})}}));
        manifest = JSON::object({{"person", "Anna"}, {"photos", JSON(std::move(photos))}});
        manifest.writePythonFile(root / "data" / "manifest.json");
        settings = JSON::object({{"display_name", "Anna"}, {"occasion", "40"}, {"caption", "Forty years of sunshine"},
                                 {"footer", "1985 - 2025"}, {"typography", "studio"}});
        settings.writePythonFile(root / "data" / "project.json");
        tbb::parallel_for(0, photoCount, [&](int index) {
            ImageFiles::save(photoTile(index, tileSide), root / "data" / "tiles" / ("photo-" + std::to_string(index) + ".jpg"), 90);
        });
        Renderer::Options options;
        options.target = 500;
        options.textStyle = "modern";
        layout = Renderer::render(ProjectStore(root), assets, manifest, options);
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

void sixPreviews(benchmark::State& state, bool twoOrientations)
{
    const auto& bench = project();
    const DesignPreviews previews(ProjectStore(bench.root), assets);
    auto designs = previews.designs(bench.layout, bench.manifest, bench.settings);
    if (twoOrientations)
        for (std::size_t i = 0; i < 3; ++i)
            designs[i].orientation = "portrait";
    resetPeakMemory();
    std::size_t drawn = 0;
    for (auto _ : state)
        drawn = previews.render(designs, bench.layout, bench.manifest, bench.settings, longEdge, {}).size();
    state.counters["previews"] = static_cast<double>(drawn);
    state.counters["tiles"] = static_cast<double>(*bench.layout["count"]->asInt());
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}

void oneOrientation(benchmark::State& state) { sixPreviews(state, false); }
void twoOrientations(benchmark::State& state) { sixPreviews(state, true); }

BENCHMARK(oneOrientation)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(twoOrientations)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
