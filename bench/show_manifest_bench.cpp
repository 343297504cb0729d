// The show manifest of the project of show_project.h: the first call (the atlas drawn from 1000
// thumbnails, every place labelled) and a repeated call (the atlas and the place cache only checked). And the screen photo of
// one 24-megapixel JPEG.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "bench/peak_memory.h"
#include "bench/show_project.h"
#include "engine/imaging/image_files.h"
#include "engine/shows/show_images.h"
#include "engine/shows/show_manifest.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_folder.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using bench::peakMemoryKilobytes;
using bench::resetPeakMemory;
using bench::Project;
using bench::project;

void FirstCall(benchmark::State& state)
{
    Project& p = project();
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(p.data / "show");
        state.ResumeTiming();
        benchmark::DoNotOptimize(p.show());
    }
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}
BENCHMARK(FirstCall)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void RepeatedCall(benchmark::State& state)
{
    Project& p = project();
    (void)p.show();
    for (auto _ : state)
        benchmark::DoNotOptimize(p.show());
}
BENCHMARK(RepeatedCall)->Unit(benchmark::kMillisecond)->UseRealTime();

void ScreenPhotoOf24Megapixels(benchmark::State& state)
{
    testing::TemporaryProject project;
    const fs::path data = project.root() / "data";
    fs::create_directories(data / "previews");
    ImageFiles::save(testing::sceneImage(1, 6000, 4000), data / "previews/big.jpg", 92);
    const JSON photo = JSON::object({{"id", "big"}});
    resetPeakMemory();
    for (auto _ : state) {
        state.PauseTiming();
        fs::remove_all(data / "show");
        state.ResumeTiming();
        benchmark::DoNotOptimize(ShowData::screenPhoto(photo, data));
    }
    state.counters["peak_rss_kb"] = peakMemoryKilobytes();
}
BENCHMARK(ScreenPhotoOf24Megapixels)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
}  // namespace rirazovar
