// The show server's hot answers: 1 MiB ranges of a 200 MB video from all cores at once (requests and
// bytes per second, the ranges' bytes read as a transport reads them), and the manifest of a project of
// 1000 photos asked again and again, as a show page asks it on every load.
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench/show_project.h"
#include "engine/shows/show_server.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

constexpr std::int64_t videoBytes = 200'000'000;
constexpr std::int64_t rangeBytes = 1 << 20;
const std::string videoPath = "/api/show/video/" + std::string(testing::ShowPackageFixture::videoName) + ".mp4";

// A show package whose one video is 200 MB of noise, served in package mode.
struct LargeVideo {
    testing::TemporaryFolder folder;
    testing::ShowPackageFixture package{folder.path()};
    testing::ShowAppFolder app;
    ShowServer server{package.package, app.web()};

    LargeVideo()
    {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(videoBytes));
        std::mt19937_64 random(7);
        for (std::size_t i = 0; i + 8 <= bytes.size(); i += 8) {
            const std::uint64_t value = random();
            std::memcpy(bytes.data() + i, &value, 8);
        }
        testing::writeBytes(package.file("videos/" + std::string(testing::ShowPackageFixture::videoName) + ".mp4"), bytes);
    }
};

LargeVideo& largeVideo()
{
    static LargeVideo made;
    return made;
}

void VideoRanges(benchmark::State& state)
{
    const ShowServer& server = largeVideo().server;
    std::mt19937_64 random(static_cast<std::uint64_t>(state.thread_index()) + 1);
    std::uniform_int_distribution<std::int64_t> start(0, videoBytes - rangeBytes);
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const std::int64_t first = start(random);
        const auto response = server.respond(videoPath, "bytes=" + std::to_string(first) + "-" + std::to_string(first + rangeBytes - 1));
        const auto body = response.readBody();
        bytes += static_cast<std::int64_t>(body.size());
        benchmark::DoNotOptimize(body.data());
    }
    state.SetItemsProcessed(state.iterations());
    state.SetBytesProcessed(bytes);
}
BENCHMARK(VideoRanges)->Threads(1)->Threads(static_cast<int>(std::thread::hardware_concurrency()))->UseRealTime();

void RepeatedManifestRequest(benchmark::State& state)
{
    bench::Project& p = bench::project();
    static const testing::ShowAppFolder app;
    p.writeDocuments();
    const ShowServer server(p.project.store(), app.web(), p.library);
    if (server.respond("/api/show", std::nullopt).status != 200)
        state.SkipWithError("the manifest was not built");
    std::int64_t bytes = 0;
    for (auto _ : state) {
        const auto response = server.respond("/api/show", std::nullopt);
        bytes += static_cast<std::int64_t>(response.body.size());
        benchmark::DoNotOptimize(response.body.data());
    }
    state.SetBytesProcessed(bytes);
}
BENCHMARK(RepeatedManifestRequest)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace rirazovar
