// The six design previews of an A2 project of about 500 tiles made from 1000-pixel tile JPEGs and their
// 220-pixel thumbnails, at a long edge of 720 pixels: the project's own six ideas (all landscape: one
// page), and the same ideas with the first three upright (two pages, the second reflowed). Each
// benchmark resets the process's peak resident memory first and reports the peak of its own calls as a
// counter (kilobytes).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/bench_photos.h"
#include "bench/peak_memory.h"
#include "engine/composition/design_previews.h"
#include "engine/composition/renderer.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
constexpr int photoCount = 520;
constexpr std::int64_t tileSide = 1000;
constexpr std::int64_t longEdge = 720;

// A project folder in the temporary folder with its manifest, settings, tiles and a published layout
// of about 500 tiles, made once.
struct BenchProject {
    std::filesystem::path root;
    JSON manifest;
    JSON settings;
    JSON layout;

    BenchProject()
    {
        root = bench::projectFolder("design-previews-bench");
        manifest = bench::photoManifest(photoCount, true);
        manifest.writePythonFile(root / "data" / "manifest.json");
        settings = JSON::object({{"display_name", "Anna"}, {"occasion", "40"}, {"caption", "Forty years of sunshine"},
                                 {"footer", "1985 - 2025"}, {"typography", "studio"}});
        settings.writePythonFile(root / "data" / "project.json");
        bench::writeImportedTiles(root / "data", photoCount, tileSide, 90);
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
