// The "replace" action on an A2 poster of about 500 tiles whose data/tiles are 1000-pixel JPEGs at
// quality 94, as the importer writes them: the replaced tile redrawn onto the current preview, against
// the same action when the preview cannot be reused and the changed layout is rendered in full. Both
// in the open and the filled style. Each benchmark resets the process's peak resident memory first
// and reports the peak of its own runs, and its rise over the resident size at the start (kilobytes):
// a preview canvas is 2400 × 1697 × 3 bytes (11,932 kB), a decoded tile 1000 × 1000 × 3 (2,930 kB).
#include <benchmark/benchmark.h>
#include <malloc.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "bench/peak_memory.h"
#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"
#include "engine/imaging/image_files.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
// More photos than tiles, so that a replacement is always at hand.
constexpr int photoCount = 560;
constexpr int tileTarget = 500;
constexpr std::int64_t tileSide = 1000;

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
        root = std::filesystem::temp_directory_path() /
               ("rirazovar-tile-replacement-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root / "data" / "tiles");
        JSON::Array photos;
        for (int index = 0; index < photoCount; ++index)
            photos.push_back(JSON::object({{"id", "photo-" + std::to_string(index)},
                                           {"date", std::to_string(1980 + index % 45) + "-06-01T10:00:00"},
                                           {"score", JSON::fromDouble(static_cast<double>(index % 10) / 10.0)},
                                           {"favorite", index % 4 == 0}}));
        manifest = JSON::object({{"person", "Anna"}, {"photos", JSON(std::move(photos))}});
        manifest.writePythonFile(root / "data" / "manifest.json");
        tbb::parallel_for(0, photoCount, [&](int index) {
            ImageFiles::save(photoTile(index, tileSide),
                             root / "data" / "tiles" / ("photo-" + std::to_string(index) + ".jpg"), 94);
        });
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
