// The show copy of a 20-second 1920 × 1080 clip at 60 frames per second, H.264 with a little grain so
// that the decoder and the encoder have the work of real footage: 12 seconds of it decoded (720
// frames), turned into 360 frames of 720 × 406 and encoded. Wall time, and the peak memory of the
// copy itself.
#include <cstdlib>
#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "bench/peak_memory.h"
#include "engine/selection/videos.h"
#include "tests/support/clip_fixtures.h"

namespace {

using namespace rirazovar;

// A scratch folder with the clip, removed at exit.
struct Scratch {
    Scratch()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "rirazovar-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        folder = pattern;
        clip = folder / "clip.mp4";
        testing::writeClip(clip, {.width = 1920, .height = 1080, .framesPerSecond = 60, .seconds = 20.0, .grain = 10});
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    }

    std::filesystem::path folder;
    std::filesystem::path clip;
};

const Scratch& scratch()
{
    static const Scratch instance;
    return instance;
}

void showCopy(benchmark::State& state)
{
    const Scratch& files = scratch();
    const auto copy = files.folder / "copy.mp4";
    bench::resetPeakMemory();
    const double before = bench::peakMemoryKilobytes();
    for (auto _ : state)
        Videos::writeScreenCopy(files.clip, copy);
    state.counters["source_MB"] = static_cast<double>(std::filesystem::file_size(files.clip)) / 1e6;
    state.counters["copy_MB"] = static_cast<double>(std::filesystem::file_size(copy)) / 1e6;
    state.counters["peak_MB"] = bench::peakMemoryKilobytes() / 1024;
    state.counters["peak_added_MB"] = (bench::peakMemoryKilobytes() - before) / 1024;
}

BENCHMARK(showCopy)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace
