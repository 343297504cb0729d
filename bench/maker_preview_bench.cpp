// The poster maker's preview jobs on a 500-photo project whose tiles (1000-pixel JPEGs) and thumbnails
// (220 pixels) are as the importer writes them, on the maker's recommended paper (50 × 70 cm, a
// balanced layout of 340 tiles):
//   - anotherDesign: the common case, another colour, lettering, name or caption on a kept layout, drawn
//     at 1600 pixels with the memory of the earlier previews;
//   - firstPreview: a new occasion (or paper): the photos laid out, then the design drawn;
//   - sixIdeas: the six design ideas at 360 pixels on a kept layout;
//   - designIdeasSheet: the studio's design ideas sheet filling in: the poster's six designs made and drawn
//     at 720 pixels, without kept memory, until the last preview is handed over.
// Each benchmark resets the process's peak resident memory first and reports the peak of its own calls
// (kilobytes); anotherDesign also reports what a full cache of 24 previews holds.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <filesystem>
#include <string>
#include <vector>

#include "app/maker/maker_preview_jobs.h"
#include "bench/bench_photos.h"
#include "bench/peak_memory.h"
#include "engine/composition/design_previews.h"
#include "engine/project/project_store.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
constexpr int photoCount = 500;
constexpr std::int64_t tileSide = 1000;
constexpr int tileQuality = 94;  // the importer's

// The project folder in the temporary folder, made once.
struct BenchProject {
    std::filesystem::path root;

    BenchProject()
    {
        root = bench::projectFolder("maker-preview-bench");
        bench::photoManifest(photoCount, true).writePythonFile(root / "data" / "manifest.json");
        JSON::object({{"display_name", "Anna"}, {"occasion", "40"}, {"caption", ""}, {"footer", ""},
                      {"typography", "studio"}})
            .writePythonFile(root / "data" / "project.json");
        bench::writeImportedTiles(root / "data", photoCount, tileSide, tileQuality);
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

MakerPreviewRequest birthday(std::string occasion)
{
    MakerPreviewRequest request;
    request.occasion = std::move(occasion);
    request.mosaicStyle = "filled";
    request.paper = "50x70";
    request.name = "Anna";
    request.caption = "Celebrating 40 years of Anna";
    return request;
}

// The edits a user makes on a kept layout, in turn: colours, lettering, name, caption.
MakerPreviewRequest edited(MakerPreviewRequest request, std::int64_t turn)
{
    switch (turn % 4) {
    case 0: request.design.palette = turn % 8 == 0 ? "white" : "midnight"; break;
    case 1: request.design.background = turn % 8 == 1 ? "#f2d7d5" : "#c3dbe3"; break;
    case 2: request.design.textStyle = turn % 8 == 2 ? "classic" : "festive"; break;
    default: request.name = "Anna " + std::to_string(turn); request.caption = "For Anna, " + std::to_string(turn);
    }
    return request;
}

void anotherDesign(benchmark::State& state, bool memory)
{
    const auto& bench = project();
    MakerPreviewJob job{birthday("40"), bench.root, std::nullopt, assets, false,
                        memory ? std::make_shared<DesignPreviews::Memory>() : nullptr};
    job.layout = renderMakerPreview(job).layout;  // the first preview lays out and fills the memory
    resetPeakMemory();
    std::int64_t turn = 0, bytes = 0;
    for (auto _ : state) {
        job.request = edited(birthday("40"), turn++);
        const auto made = renderMakerPreview(job);
        bytes = made.image.width() * made.image.height() * made.image.bands();
    }
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
    state.counters["preview_kb"] = static_cast<double>(bytes) / 1024.0;
    state.counters["cache_of_24_kb"] = 24.0 * static_cast<double>(bytes) / 1024.0;
    if (job.memory)
        state.counters["tile_memory_kb"] = static_cast<double>(job.memory->tileBytes()) / 1024.0;
    state.counters["tiles"] = static_cast<double>(job.layout->find("count")->asInt().value_or(0));
}

// With the memory of the earlier previews, as the maker draws them; and without, every tile decoded again.
void anotherDesign(benchmark::State& state) { anotherDesign(state, true); }
void anotherDesignWithoutMemory(benchmark::State& state) { anotherDesign(state, false); }

void firstPreview(benchmark::State& state)
{
    const auto& bench = project();
    const std::vector<std::string> occasions{"40", "41", "42", "43"};
    resetPeakMemory();
    std::size_t turn = 0;
    for (auto _ : state) {
        const MakerPreviewJob job{birthday(occasions[turn++ % occasions.size()]), bench.root, std::nullopt, assets,
                                  true, std::make_shared<DesignPreviews::Memory>()};
        benchmark::DoNotOptimize(renderMakerPreview(job));
    }
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}

void sixIdeas(benchmark::State& state)
{
    const auto& bench = project();
    MakerPreviewJob first{birthday("40"), bench.root, std::nullopt, assets, false,
                          std::make_shared<DesignPreviews::Memory>()};
    const JSON layout = renderMakerPreview(first).layout;
    resetPeakMemory();
    std::atomic<int> previews = 0;
    for (auto _ : state) {
        const MakerIdeasJob job{birthday("40"), "birthday", bench.root, layout, false, assets,
                                std::make_shared<DesignPreviews::Memory>()};
        makeDesignIdeas(job, {}, [&](std::int64_t, const PillowImage&) { ++previews; });
    }
    state.counters["previews"] = static_cast<double>(previews.load()) / static_cast<double>(state.iterations());
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}

void designIdeasSheet(benchmark::State& state)
{
    const auto& bench = project();
    MakerPreviewJob first{birthday("40"), bench.root, std::nullopt, assets, false,
                          std::make_shared<DesignPreviews::Memory>()};
    const JSON layout = renderMakerPreview(first).layout;
    const ProjectStore store(bench.root);
    const JSON manifest = store.loadManifest();
    const JSON settings = store.loadSettings();
    resetPeakMemory();
    std::atomic<int> previews = 0;
    double firstSeconds = 0;
    for (auto _ : state) {
        const DesignPreviews engine(store, assets);
        const auto designs = engine.designs(layout, manifest, settings);
        double earliest = 1e9;
        std::mutex mutex;
        (void)engine.render(designs, layout, manifest, settings, 720, [&](const DesignPreviews::Preview& preview) {
            ++previews;
            const std::lock_guard lock(mutex);
            earliest = std::min(earliest, preview.seconds);
        });
        firstSeconds += earliest;
    }
    const auto iterations = static_cast<double>(state.iterations());
    state.counters["previews"] = static_cast<double>(previews.load()) / iterations;
    state.counters["first_preview_ms"] = 1000 * firstSeconds / iterations;
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}

BENCHMARK(anotherDesign)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(anotherDesignWithoutMemory)->Unit(benchmark::kMillisecond)->Iterations(8)->UseRealTime();
BENCHMARK(firstPreview)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(sixIdeas)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();
BENCHMARK(designIdeasSheet)->Unit(benchmark::kMillisecond)->Iterations(4)->UseRealTime();

}  // namespace
