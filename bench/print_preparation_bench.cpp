// Print tiles of fifty 12-megapixel JPEG originals (4000 × 3000), prepared by three threads as the
// print worker's round does: copied out of a Photos library folder and cut; cut again from the saved
// originals; and the repeated preparation that reuses every tile. Reports photos per second and the
// preparation's own peak resident memory, which the gate of two decodes bounds: six threads need no
// more than three.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/peak_memory.h"
#include "engine/core/json.h"
#include "engine/print/original_exporter.h"
#include "engine/print/print_preparation.h"
#include "tests/support/photos_library_fixture.h"

namespace {

using namespace rirazovar;
using rirazovar::bench::peakMemoryKilobytes;
using rirazovar::bench::resetPeakMemory;

constexpr int photoCount = 50;

struct BenchLibrary {
    std::filesystem::path root;
    std::filesystem::path library;
    std::vector<JSON> photos;
    JSON layout;

    BenchLibrary()
    {
        root = std::filesystem::temp_directory_path() / ("rirazovar-print-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(root);
        testing::PhotosLibraryFixture fixture;
        JSON::Array tiles;
        for (int i = 0; i < photoCount; ++i) {
            // Scenes: photo-like pictures, whose originals (twice the preview's size) are 4000 × 3000.
            fixture.add(testing::PhotosLibraryFixture::Asset{
                .preview = false, .previewWidth = 2000, .previewHeight = 1500, .scene = true});
            const std::string id = testing::PhotosLibraryFixture::assetUUID(i + 1);
            photos.push_back(JSON::object({{"id", id},
                                           {"source_kind", "apple"},
                                           {"preview_width", 2000},
                                           {"preview_height", 1500},
                                           {"crop_faces", JSON::parse("[[0.42, 0.3, 0.55, 0.48]]")}}));
            tiles.push_back(JSON::object({{"id", id}, {"w", 120}}));
        }
        library = fixture.write(root);
        layout = JSON::object({{"paper", "A2"}, {"tiles", JSON(std::move(tiles))}});
    }
    ~BenchLibrary()
    {
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
};

const BenchLibrary& benchLibrary()
{
    static const BenchLibrary made;
    return made;
}

// Every photo once, the threads taking the next photo as they finish one.
void prepareAll(const PrintPreparation& preparation, const BenchLibrary& made, int roundThreads = 3)
{
    std::atomic<int> next{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < roundThreads; ++t) {
        threads.emplace_back([&] {
            for (int i = next++; i < photoCount; i = next++)
                benchmark::DoNotOptimize(preparation.prepare(made.photos[static_cast<std::size_t>(i)], made.layout, {}));
        });
    }
    for (auto& thread : threads)
        thread.join();
}

enum class Start { empty, savedOriginals, unchanged };

void preparePrint(benchmark::State& state)
{
    const auto& made = benchLibrary();
    const auto start = static_cast<Start>(state.range(0));
    const auto threads = static_cast<int>(state.range(1));
    const auto data = made.root / "data";
    const PrintPreparation preparation(data, std::make_shared<LibraryFileExporter>(made.library));
    double peak = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (start == Start::empty) {
            std::filesystem::remove_all(data);
        } else if (!std::filesystem::exists(data / "print_tiles")) {
            prepareAll(preparation, made);  // the saved originals and tiles the run starts from
        }
        if (start == Start::savedOriginals)
            std::filesystem::remove_all(data / "print_tiles");
        resetPeakMemory();
        state.ResumeTiming();

        prepareAll(preparation, made, threads);

        state.PauseTiming();
        peak = std::max(peak, peakMemoryKilobytes());
        state.ResumeTiming();
    }
    state.counters["photos/s"] = benchmark::Counter(photoCount, benchmark::Counter::kIsIterationInvariantRate);
    state.counters["peak_MB"] = peak / 1024.0;
}

}  // namespace

// Start 0: copied out of the library and cut; 1: cut from saved originals; 2: every tile reused.
BENCHMARK(preparePrint)
    ->ArgNames({"start", "threads"})
    ->Args({0, 3})
    ->Args({1, 3})
    ->Args({2, 3})
    ->Args({0, 6})
    ->Unit(benchmark::kSecond)
    ->UseRealTime()
    ->Iterations(3);
