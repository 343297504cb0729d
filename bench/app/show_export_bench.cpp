// A 1080p export of a project's show as the application records it: the show page this build tree
// assembles, with WebGL on the software renderer, playing the show of a project of 1000 photos with
// their thumbnails and previews; 3 s of the galaxy scene at 30 fps (90 frames), each frame stepped,
// captured from the web view nobody sees and written by the video writer, the movie moved into place.
// "encode alone" writes the same 90 pictures (decoded from that export's movie, held in memory) with the
// video writer and nothing else: what the export would cost if the page drew for free. Run on a display
// (xvfb-run), as the web view needs one.
//
// Counters: frames per second, seconds of work per second of video ("s_per_video_s"; for the export also
// "steady_s_per_video_s", from its fifth frame to its last, without the page's loading), and the
// process's use of the machine (busy cores: the page's scripts in the browser's renderer process are not
// counted, its drawing and compositing are), peak resident memory.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTest>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/shows/show_video_exporter.h"
#include "bench/process_usage.h"
#include "bench/show_project.h"
#include "engine/shows/show_server.h"
#include "engine/shows/show_video_writer.h"
#include "show-support/show_web_engine.h"
#include "tests/support/show_video_files.h"
#include "tests/support/test_files.h"

namespace {

using namespace rirazovar;
namespace fs = std::filesystem;

constexpr std::int64_t seconds = 3;
constexpr std::int64_t fps = 30;
constexpr std::int64_t frames = seconds * fps;

ShowVideo::Options options()
{
    ShowVideo::Options options;
    options.secondsPerScene = seconds;
    options.fps = fps;
    return options;
}

// The project, its server, and where the export's movie goes (the last one is kept for "encode alone").
struct Recording {
    bench::Project& project = bench::project();
    std::shared_ptr<const ShowServer> server;
    testing::TemporaryFolder folder;
    fs::path movie = folder / "show.mp4";

    Recording()
    {
        project.writeDocuments();
        server = std::make_shared<const ShowServer>(project.project.store(), fs::path(RIRAZOVAR_BUILD_DIR) / "Resources/app/web",
                                                     project.library);
    }
};

Recording& recording()
{
    static Recording made;
    return made;
}

void report(benchmark::State& state, const bench::ProcessUsage& usage)
{
    usage.report(state);
    const double perIteration = usage.wallSeconds() / static_cast<double>(state.iterations());
    state.counters["fps"] = static_cast<double>(frames) / perIteration;
    state.counters["s_per_video_s"] = perIteration / static_cast<double>(seconds);
}

void exportShow(benchmark::State& state)
{
    Recording& r = recording();
    bench::ProcessUsage usage;
    double steadySeconds = 0;
    std::int64_t steadyFrames = 0;
    for (auto _ : state) {
        ShowVideoExporter exporter(r.server, options(), ShowVideoExporter::Limits{});
        bool ended = false;
        std::exception_ptr failure;
        std::optional<std::pair<std::chrono::steady_clock::time_point, std::int64_t>> first, last;
        const auto progress = [&](const ShowVideo::Progress& progress) {
            if (progress.frame < 5 || progress.stage == "Done")
                return;
            last = {std::chrono::steady_clock::now(), progress.frame};
            if (!first)
                first = last;
        };
        exporter.exportVideo(r.movie, progress, [&](std::exception_ptr given) {
            failure = given;
            ended = true;
        });
        if (!QTest::qWaitFor([&] { return ended; }, 600'000)) {
            state.SkipWithError("the export did not end");
            return;
        }
        if (failure) {
            try {
                std::rethrow_exception(failure);
            } catch (const std::exception& error) {
                state.SkipWithError(error.what());
            }
            return;
        }
        if (first && last && last->second > first->second) {
            steadySeconds += std::chrono::duration<double>(last->first - first->first).count();
            steadyFrames += last->second - first->second;
        }
    }
    report(state, usage);
    if (steadyFrames > 0)
        state.counters["steady_s_per_video_s"] = steadySeconds / (static_cast<double>(steadyFrames) / fps);
}

void encodeAlone(benchmark::State& state)
{
    Recording& r = recording();
    if (!fs::exists(r.movie)) {
        state.SkipWithError("no export to take the pictures from");
        return;
    }
    // The export's pictures as the page gave them: B'G'R'A rows.
    std::vector<std::vector<std::uint8_t>> pictures;
    int width = 0, height = 0;
    testing::eachPicture(r.movie, [&](const testing::DecodedPicture& picture) {
        width = picture.width;
        height = picture.height;
        std::vector<std::uint8_t> bgra(static_cast<std::size_t>(width) * height * 4);
        for (std::size_t i = 0, n = static_cast<std::size_t>(width) * height; i < n; ++i) {
            bgra[i * 4] = picture.rgb[i * 3 + 2];
            bgra[i * 4 + 1] = picture.rgb[i * 3 + 1];
            bgra[i * 4 + 2] = picture.rgb[i * 3];
            bgra[i * 4 + 3] = 255;
        }
        pictures.push_back(std::move(bgra));
    });
    if (static_cast<std::int64_t>(pictures.size()) != frames) {
        state.SkipWithError("the export's movie does not hold every frame");
        return;
    }
    const fs::path movie = r.folder / "encoded.mp4";
    bench::ProcessUsage usage;
    for (auto _ : state) {
        fs::remove(movie);
        ShowVideo::Writer writer(movie, options());
        for (std::int64_t i = 0; i < frames; ++i)
            writer.append({pictures[static_cast<std::size_t>(i)].data(), width, height, std::int64_t{width} * 4},
                          ShowVideo::darkness(i, frames, fps));
        writer.finish();
    }
    report(state, usage);
}

BENCHMARK(exportShow)->Name("show export/1080p, 90 frames")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(encodeAlone)->Name("encode alone/1080p, 90 frames")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv)
{
    const rirazovar::testing::TemporaryFolder home;
    setenv("XDG_CACHE_HOME", (home.path() / "cache").c_str(), 1);
    // As the application: the show's scheme, and WebGL on the software renderer.
    rirazovar::prepareShowWebEngine();
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
