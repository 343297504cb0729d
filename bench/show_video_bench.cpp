// The show video writer fed synthetic frames: 90 frames (3 s at 30 fps) of a picture that moves and
// carries a little noise, so that the encoder has the work of a real show, at 1920 × 1080 and
// 3840 × 2160 in H.264 and at 1920 × 1080 in HEVC; the fades of a scene's first and last 0.7 s
// included. Counters: frames per second, the movie's size, and the peak memory the writer added.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "bench/peak_memory.h"
#include "engine/shows/show_video_writer.h"

namespace {

using namespace rirazovar;
namespace fs = std::filesystem;

constexpr int framesPerRun = 90;
constexpr int distinctFrames = 8;

// Pictures at the movie's size: a gradient that slides a little from one picture to the next, with
// grain; B'G'R'A rows.
std::vector<std::vector<std::uint8_t>> pictures(int width, int height)
{
    std::vector<std::vector<std::uint8_t>> made;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> grain(-6, 6);
    for (int n = 0; n < distinctFrames; ++n) {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(width) * height * 4);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                std::uint8_t* pixel = bytes.data() + (static_cast<std::size_t>(y) * width + x) * 4;
                const int shifted = x + n * 12;
                pixel[0] = static_cast<std::uint8_t>(std::clamp(shifted * 255 / (width + 100) + grain(random), 0, 255));
                pixel[1] = static_cast<std::uint8_t>(std::clamp(y * 255 / height + grain(random), 0, 255));
                pixel[2] = static_cast<std::uint8_t>(std::clamp(((shifted / 64 + y / 64) % 2) * 180 + 40 + grain(random), 0, 255));
                pixel[3] = 255;
            }
        made.push_back(std::move(bytes));
    }
    return made;
}

void writeShow(benchmark::State& state, ShowVideo::Codec codec, std::int64_t lines)
{
    ShowVideo::Options options;
    options.codec = codec;
    options.lines = lines;
    const auto size = options.size();
    const int width = static_cast<int>(size.width), height = static_cast<int>(size.height);
    const auto frames = pictures(width, height);
    std::string pattern = (fs::temp_directory_path() / "rirazovar-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr)
        std::abort();
    const fs::path folder = pattern, movie = folder / "show.mp4";
    bench::resetPeakMemory();
    const double before = bench::peakMemoryKilobytes();
    for (auto _ : state) {
        fs::remove(movie);
        ShowVideo::Writer writer(movie, options);
        for (int i = 0; i < framesPerRun; ++i) {
            const auto& bytes = frames[static_cast<std::size_t>(i % distinctFrames)];
            writer.append({bytes.data(), width, height, width * 4}, ShowVideo::darkness(i, framesPerRun, 30));
        }
        writer.finish();
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(framesPerRun) * static_cast<double>(state.iterations()),
                                               benchmark::Counter::kIsRate);
    state.counters["movie_MB"] = static_cast<double>(fs::file_size(movie)) / 1e6;
    state.counters["peak_added_MB"] = (bench::peakMemoryKilobytes() - before) / 1024;
    fs::remove_all(folder);
}

BENCHMARK_CAPTURE(writeShow, h264_1080, ShowVideo::Codec::h264, 1080)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(writeShow, h264_2160, ShowVideo::Codec::h264, 2160)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);
BENCHMARK_CAPTURE(writeShow, hevc_1080, ShowVideo::Codec::hevc, 1080)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

}  // namespace
