// Whole renders of a synthetic project of 500 photos into a poster of about 500 tiles: a preview
// render from 300-pixel tiles, and print renders on A2 and A0 from 1500-pixel tiles that write the
// 300 ppi PNG and the preview made from it. Each benchmark reports per render the wall time, the
// processor time of all threads, the cores kept busy and the peak resident memory of the process, and
// when the render reached each of its stages (from its progress reports):
//   at_first_tile_s  settings, masks, grid, background, lettering and the first tile loaded
//   at_last_tile_s   the last tile loaded
//   at_composed_s    every tile laid ("Writing the print file…")
//   at_png_s         the print PNG written ("Making the preview…")
//   at_preview_s     the preview JPEG written ("Done"); the layout documents follow
// printTiles/A0 renders the A0 print of a 1000-photo project laid out as "balanced" (959 tiles) from
// print tiles as the print preparation stores them (bench/print_tiles.h: 3000-pixel cuts of camera
// photos at quality 98, with the copies the preparation keeps at the sizes the layout's print draws):
// "first" is the first print render after the tiles were prepared, "repeated" a render after an
// earlier one of the same poster, "withoutCopies" a print of tiles prepared for another paper (or by
// an earlier version), which finds no copies and keeps them.
// One benchmark per process gives the cleanest peak memory:
//   build/bench/bench/render_bench --benchmark_filter='printRender/A2'
//   build/bench/bench/render_bench --benchmark_filter='printRender/A0'
//   build/bench/bench/render_bench --benchmark_filter='printTiles/A0/first'
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "bench/bench_photos.h"
#include "bench/print_tiles.h"
#include "bench/process_usage.h"
#include "engine/composition/renderer.h"
#include "engine/composition/tile_loading.h"
#include "engine/print/print_preparation.h"
#include "engine/project/poster_tables.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
constexpr int photoCount = 500;

const bench::RenderProject& project()
{
    static const bench::RenderProject made("render-bench", photoCount);
    return made;
}

// The moments a render reaches its stages, from the start of the render, summed over the renders.
class StageClock {
public:
    void start()
    {
        const std::lock_guard guard(lock_);
        started_ = std::chrono::steady_clock::now();
        firstTile_ = true;
    }

    // Called by the render's progress reports, from any thread.
    void reached(double fraction)
    {
        const std::lock_guard guard(lock_);
        const double at = std::chrono::duration<double>(std::chrono::steady_clock::now() - started_).count();
        if (fraction <= 0.7) {
            if (firstTile_)
                firstTile_s += at;
            firstTile_ = false;
            lastTile_ = at;
        } else if (fraction == 0.72) {
            lastTile_s += lastTile_;
            composed_s += at;
        } else if (fraction == 0.93) {
            png_s += at;
        } else if (fraction == 1.0) {
            preview_s += at;
        }
    }

    void report(benchmark::State& state, bool printSize) const
    {
        const double n = static_cast<double>(state.iterations());
        state.counters["at_first_tile_s"] = firstTile_s / n;
        state.counters["at_last_tile_s"] = lastTile_s / n;
        state.counters["at_composed_s"] = composed_s / n;
        if (printSize)
            state.counters["at_png_s"] = png_s / n;
        state.counters["at_preview_s"] = preview_s / n;
    }

private:
    std::mutex lock_;
    std::chrono::steady_clock::time_point started_;
    bool firstTile_ = true;
    double lastTile_ = 0;
    double firstTile_s = 0, lastTile_s = 0, composed_s = 0, png_s = 0, preview_s = 0;
};

void renderPoster(benchmark::State& state, bool printSize, const std::string& paper)
{
    const auto& bench = project();
    const ProjectStore store(bench.root);
    StageClock stages;
    Renderer::Options options;
    options.target = photoCount;
    options.textStyle = "modern";
    options.printSize = printSize;
    options.paper = paper;
    options.progress = [&](double fraction, const std::string&) { stages.reached(fraction); };
    std::int64_t tiles = 0;
    rirazovar::bench::ProcessUsage usage;
    usage.startSampling();
    for (auto _ : state) {
        stages.start();
        const JSON document = Renderer::render(store, assets, bench.manifest, options);
        tiles = *document["count"]->asInt();
    }
    usage.stopSampling();
    usage.report(state);
    stages.report(state, printSize);
    state.counters["tiles"] = static_cast<double>(tiles);
}

void previewRender(benchmark::State& state) { renderPoster(state, false, "A2"); }

// A project of 1000 photos with small preview tiles, print tiles as the print preparation stores
// them, and an A0 layout of the "balanced" density drawn from the preview tiles. Made once.
struct PrintTileProject {
    static constexpr int count = 1000;
    static constexpr int distinctTiles = 64;
    std::filesystem::path root;
    JSON manifest;
    JSON layout;

    PrintTileProject() : root(bench::projectFolder("render-bench-print-tiles")), manifest(bench::photoManifest(count, false))
    {
        bench::writePhotoTiles(root / "data" / "tiles", count, 300, 90);
        bench::writePrintTiles(root / "data" / "print_tiles", count, distinctTiles);
        Renderer::Options options;
        options.target = Engine::targetForDensity("A0", "balanced");
        options.paper = "A0";
        options.run = "layout";
        layout = Renderer::render(ProjectStore(root), assets, manifest, options);
        // What the preparation keeps of each tile it saves, put aside to start every first print from.
        tbb::parallel_for(0, count, [&](int index) {
            const std::string id = "photo-" + std::to_string(index);
            Renderer::keepSizedCopies(printTiles(), id, PrintPreparation::printSizes(layout, id));
        });
        std::filesystem::rename(printTiles() / "sized", preparedCopies());
    }
    [[nodiscard]] std::filesystem::path printTiles() const { return root / "data" / "print_tiles"; }
    [[nodiscard]] std::filesystem::path preparedCopies() const { return root / "prepared-copies"; }

    // The copies as the preparation left them; none at all.
    void restorePreparedCopies() const
    {
        removeCopies();
        std::filesystem::copy(preparedCopies(), printTiles() / "sized",
                              std::filesystem::copy_options::recursive | std::filesystem::copy_options::create_hard_links);
    }
    void removeCopies() const { std::filesystem::remove_all(printTiles() / "sized"); }
    ~PrintTileProject() { std::filesystem::remove_all(root); }
};

const PrintTileProject& printTileProject()
{
    static const PrintTileProject made;
    return made;
}

enum class Copies { prepared, keptByAPrint, none };

void printFromPrintTiles(benchmark::State& state, Copies copies)
{
    const auto& bench = printTileProject();
    const ProjectStore store(bench.root);
    StageClock stages;
    auto options = Renderer::Options::reproducing(bench.layout, "print", true);
    bench.restorePreparedCopies();
    if (copies == Copies::keptByAPrint)
        (void)Renderer::render(store, assets, bench.manifest, options);
    options.progress = [&](double fraction, const std::string&) { stages.reached(fraction); };
    rirazovar::bench::ProcessUsage usage;
    usage.startSampling();
    for (auto _ : state) {
        state.PauseTiming();
        if (copies == Copies::prepared)
            bench.restorePreparedCopies();
        else if (copies == Copies::none)
            bench.removeCopies();
        state.ResumeTiming();
        stages.start();
        benchmark::DoNotOptimize(Renderer::render(store, assets, bench.manifest, options));
    }
    usage.stopSampling();
    usage.report(state);
    stages.report(state, true);
    state.counters["tiles"] = static_cast<double>(*bench.layout["count"]->asInt());
}

BENCHMARK(previewRender)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(renderPoster, printRender/A2, true, "A2")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(renderPoster, printRender/A0, true, "A0")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(printFromPrintTiles, printTiles/A0/first, Copies::prepared)
    ->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(printFromPrintTiles, printTiles/A0/repeated, Copies::keptByAPrint)
    ->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();
BENCHMARK_CAPTURE(printFromPrintTiles, printTiles/A0/withoutCopies, Copies::none)
    ->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
