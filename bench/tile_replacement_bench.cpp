// The "replace" action on an A2 poster of about 500 tiles whose data/tiles are 1000-pixel JPEGs at
// quality 94, as the importer writes them: the replaced tile redrawn onto the current preview, against
// the same action when the preview cannot be reused and the changed layout is rendered in full. Both
// in the open and the filled style. Each benchmark resets the process's peak resident memory first
// and reports the peak of its own runs, and its rise over the resident size at the start (kilobytes):
// a preview canvas is 2400 × 1697 × 3 bytes (11,932 kB), a decoded tile 1000 × 1000 × 3 (2,930 kB).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_photos.h"
#include "bench/peak_memory.h"
#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
// More photos than tiles, so that a replacement is always at hand.
constexpr int photoCount = 560;
constexpr int tileTarget = 500;
constexpr std::int64_t tileSide = 1000;

// A project folder in the temporary folder with its manifest, tiles, settings and one first layout
// per style, made once.
struct BenchProject {
    std::filesystem::path root;
    JSON manifest;
    JSON open;
    JSON filled;

    BenchProject()
    {
        // Large blocks always come from and go back to the system, so that the resident size follows
        // what a run holds rather than what the allocator keeps from earlier work.
        mallopt(M_MMAP_THRESHOLD, 256 * 1024);
        root = bench::projectFolder("tile-replacement-bench");
        manifest = bench::photoManifest(photoCount, false);
        manifest.writePythonFile(root / "data" / "manifest.json");
        bench::writePhotoTiles(root / "data" / "tiles", photoCount, tileSide, 94);
        const ProjectStore store(root);
        store.ensureSettings();
        open = first(store, "open");
        filled = first(store, "filled");
    }
    ~BenchProject() { std::filesystem::remove_all(root); }

    JSON first(const ProjectStore& store, const std::string& style) const
    {
        Renderer::Options options;
        options.target = tileTarget;
        options.textStyle = "modern";
        options.mosaicStyle = style;
        options.recordMosaicStyle = true;
        options.run = "first-" + style;
        options.publish = false;
        return Renderer::render(store, assets, manifest, options);
    }
};

const BenchProject& project()
{
    static const BenchProject made;
    return made;
}

using rirazovar::bench::peakMemoryKilobytes;
using rirazovar::bench::resetPeakMemory;

double residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stod(line.substr(6));
    return 0;
}

// Each iteration makes the style's first layout current again (unmeasured) and replaces the photo of
// one tile through the interpreter: reading the current layout and manifest, the replacement, the
// redraw or the render, and the publish step.
void replaceTile(benchmark::State& state, const std::string& style, bool reusable)
{
    const auto& bench = project();
    const ProjectStore store(bench.root);
    JSON current = style == "open" ? bench.open : bench.filled;
    // A preview path the redraw does not accept leaves it nothing but the full render.
    if (!reusable)
        current.set("preview", "output/first-" + style + "/preview.jpg");
    StudioActions actions(store, assets, std::nullopt);
    int run = 0;
    actions.newRunID = [&] { return style + "-" + (reusable ? "redraw-" : "render-") + std::to_string(++run); };
    const auto tiles = *current["count"]->asInt();

    if (reusable) {
        const JSON changed = StudioActions::replaceLayout(current, bench.manifest, JSON(1), std::nullopt);
        if (!actions.redrawChangedTiles(current, changed, bench.manifest, style + "-check")) {
            state.SkipWithError("the redraw does not take this layout");
            return;
        }
    }

    std::int64_t slot = 0;
    malloc_trim(0);
    resetPeakMemory();
    const double start = residentKilobytes();
    for (auto _ : state) {
        state.PauseTiming();
        store.setCurrent(current);
        slot = (slot + 37) % tiles;
        state.ResumeTiming();
        actions.run("replace", JSON::object({{"slot", slot}}));
    }
    state.counters["tiles"] = static_cast<double>(tiles);
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
    state.counters["rise_kb"] = peakMemoryKilobytes() - start;
}

void redrawOpen(benchmark::State& state) { replaceTile(state, "open", true); }
void renderOpen(benchmark::State& state) { replaceTile(state, "open", false); }
void redrawFilled(benchmark::State& state) { replaceTile(state, "filled", true); }
void renderFilled(benchmark::State& state) { replaceTile(state, "filled", false); }

BENCHMARK(redrawOpen)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(renderOpen)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(redrawFilled)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();
BENCHMARK(renderFilled)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
