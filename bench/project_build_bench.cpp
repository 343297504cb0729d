// A whole new project from a person's 500 photos: each photo's 2048 × 1536 preview read, prepared
// (preview, tile and thumbnail written, measured, hashed), duplicates set aside, feature prints made
// and repeated moments marked, and the first poster rendered. Reports the build's own peak resident
// memory (kilobytes) as a counter.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "bench/peak_memory.h"
#include "engine/composition/project_builder.h"
#include "tests/support/import_library.h"

namespace {

using namespace rirazovar;

constexpr std::int64_t photoCount = 500;

struct BenchLibrary {
    std::filesystem::path root;
    testing::ImportLibrary library;

    BenchLibrary()
    {
        root = std::filesystem::temp_directory_path() / ("rirazovar-build-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        testing::ImportLibrary::Setup setup;
        setup.photos = photoCount;
        setup.previewWidth = 2048;
        setup.previewHeight = 1536;
        library = testing::ImportLibrary::write(root, setup);
    }
    ~BenchLibrary() { std::filesystem::remove_all(root); }
};

const BenchLibrary& benchLibrary()
{
    static const BenchLibrary made;
    return made;
}

using rirazovar::bench::peakMemoryKilobytes;
using rirazovar::bench::resetPeakMemory;

void buildProject(benchmark::State& state)
{
    const auto& made = benchLibrary();
    resetPeakMemory();
    int run = 0;
    std::int64_t photos = 0;
    double importSeconds = 0;
    for (auto _ : state) {
        const auto project = made.root / ("project-" + std::to_string(run++));
        ProjectBuilder::Request request(project, made.library.folder, RIRAZOVAR_ASSETS_DIR, made.library.anna);
        request.occasion = "40";
        request.limit = photoCount;
        const auto start = std::chrono::steady_clock::now();
        auto stream = ProjectBuilder::build(request, [] { return std::chrono::system_clock::now(); });
        photos = 0;
        while (auto event = stream.next()) {
            if (std::holds_alternative<ProjectBuilder::Event::Photo>(event->value))
                ++photos;
            // The import ends where the builder starts arranging the mosaic.
            if (*event == ProjectBuilder::Event{ProjectBuilder::Event::Stage{"Arranging the mosaic…"}})
                importSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
        state.PauseTiming();
        std::filesystem::remove_all(project);
        state.ResumeTiming();
    }
    state.counters["photos"] = static_cast<double>(photos);
    state.counters["import_s"] = importSeconds / static_cast<double>(state.iterations());
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}

BENCHMARK(buildProject)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
