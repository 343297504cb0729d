// A whole export of the test page's show at 1920 × 1080 and 30 fps: 4 s (120 frames) of one scene, each
// frame stepped, captured from the web view nobody sees, written by the video writer, and the movie
// moved into place. Run on a display (xvfb-run), as the application's exporter needs one. Counters:
// frames per second of the whole export, and the process's peak resident memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/shows/show_video_exporter.h"
#include "bench/peak_memory.h"
#include "engine/shows/show_server.h"
#include "show-support/show_scheme_handler.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace {

using namespace rirazovar;
namespace fs = std::filesystem;

void exportShow(benchmark::State& state)
{
    const testing::TemporaryFolder folder;
    const testing::ShowPackageFixture package(folder.path());
    fs::create_directories(folder / "app");
    fs::copy(testing::sourceData("support/show_video_web"), folder / "app/web", fs::copy_options::recursive);
    const auto server = std::make_shared<const ShowServer>(package.package, folder / "app/web");
    ShowVideo::Options options;
    options.secondsPerScene = 4;
    std::int64_t frames = 0;
    for (auto _ : state) {
        ShowVideoExporter exporter(server, options, ShowVideoExporter::Limits{});
        bool ended = false;
        std::exception_ptr failure;
        exporter.exportVideo(
            folder / "show.mp4", [&](const ShowVideo::Progress& progress) { frames = progress.frame; },
            [&](std::exception_ptr given) {
                failure = given;
                ended = true;
            });
        if (!QTest::qWaitFor([&] { return ended; }, 600'000)) {
            state.SkipWithError("the export did not end");
            return;
        }
        if (failure) {
            state.SkipWithError("the export failed");
            return;
        }
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(frames) * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["peak_MB"] = bench::peakMemoryKilobytes() / 1024;
}

BENCHMARK(exportShow)->Name("show export/1080p, 120 frames")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace

int main(int argc, char** argv)
{
    const rirazovar::testing::TemporaryFolder home;
    setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
    rirazovar::registerShowScheme();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    bench::resetPeakMemory();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
