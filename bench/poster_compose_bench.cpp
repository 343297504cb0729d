// The print composite of an A2 poster at 300 ppi (7016 × 4961) and of an A0 poster (14043 × 9933): the
// number background, the lettering and 500 photo tiles read from prepared 1500-pixel JPEG files,
// resized to their cells. Reports per composite the wall time, the processor time of all threads, the
// cores kept busy and the peak resident memory of the process:
//   build/bench/bench/poster_compose_bench --benchmark_filter='printComposite/A2'
//   build/bench/bench/poster_compose_bench --benchmark_filter='printComposite/A0'
#include <benchmark/benchmark.h>
#include <tbb/parallel_for.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/process_usage.h"
#include "engine/composition/occasion_mask.h"
#include "engine/composition/renderer_compose.h"
#include "engine/imaging/image_files.h"
#include "engine/project/poster_tables.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
constexpr std::int64_t columns = 25, rows = 20;  // 500 tiles

// A scratch folder of prepared tiles, made once for the whole program.
struct PreparedTiles {
    std::filesystem::path folder;
    std::int64_t cellWidth = 0, cellHeight = 0;

    PreparedTiles()
    {
        folder = std::filesystem::temp_directory_path() / ("rirazovar-compose-bench-" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder);
        const auto canvas = Engine::canvas("A2", false);
        cellWidth = canvas.width / columns;
        cellHeight = canvas.height / rows;
        const std::int64_t width = 1500;
        const auto height = static_cast<std::int64_t>(std::lround(1500.0 * static_cast<double>(cellHeight) /
                                                                  static_cast<double>(cellWidth)));
        tbb::parallel_for(0, static_cast<int>(columns * rows), [&](int index) {
            // Smooth colour with some texture, so the files are about the size of real photos.
            std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
            std::uint32_t seed = static_cast<std::uint32_t>(index) * 2654435761u + 1;
            for (std::int64_t y = 0; y < height; ++y)
                for (std::int64_t x = 0; x < width; ++x) {
                    seed = seed * 1664525u + 1013904223u;
                    const auto noise = static_cast<int>(seed >> 28);
                    auto* p = &pixels[static_cast<std::size_t>((y * width + x) * 3)];
                    p[0] = static_cast<std::uint8_t>((x * 255 / width + index * 7 + noise) & 255);
                    p[1] = static_cast<std::uint8_t>((y * 255 / height + index * 13 + noise) & 255);
                    p[2] = static_cast<std::uint8_t>(((x + y) * 127 / width + index * 29) & 255);
                }
            ImageFiles::save(PillowImage(width, height, 3, std::move(pixels)),
                             folder / ("photo-" + std::to_string(index) + ".jpg"), 90);
        });
    }
    ~PreparedTiles() { std::filesystem::remove_all(folder); }
};

void printComposite(benchmark::State& state, const std::string& paper)
{
    static const PreparedTiles tiles;
    const auto canvas = Engine::canvas(paper, false);
    const auto output = Engine::paperPixels(paper, 300, false);
    const std::int64_t cellWidth = canvas.width / columns, cellHeight = canvas.height / rows;
    Renderer::Composition input;
    input.width = output.width;
    input.height = output.height;
    input.canvasWidth = canvas.width;
    input.canvasHeight = canvas.height;
    input.colours = {"#f6f1e8", "#221f1c", "#e2d8c8", "#b04a3a"};
    const double scale = static_cast<double>(output.width) / static_cast<double>(canvas.width);
    input.numberMask = Layout::mask("40", "studio", assets, scale, output, paper, false);
    input.bandMask = Layout::mask("40", "studio", assets, 1.0, std::nullopt, paper, false);
    input.posterText = JSON::object({{"title", "Anna"}, {"caption", "Forty years of sunshine"}, {"years", "1985 - 2025"}});
    input.fonts = Layout::fonts("studio", assets);
    input.textStyle = TextStyle::named("modern");
    input.assets = assets;
    for (std::int64_t i = 0; i < columns * rows; ++i)
        input.placed.push_back({{i % columns * cellWidth, i / columns * cellHeight, cellWidth, cellHeight},
                                JSON::object({{"id", "photo-" + std::to_string(i)}})});
    rirazovar::bench::ProcessUsage usage;
    usage.startSampling();
    for (auto _ : state) {
        const auto loader = Renderer::tileLoader(tiles.folder, [](double, const std::string&) {},
                                                 std::make_shared<Renderer::Counter>(), columns * rows);
        auto composed = Renderer::compose(input, loader);
        benchmark::DoNotOptimize(composed.image.pixels().data());
    }
    usage.stopSampling();
    usage.report(state);
}
BENCHMARK_CAPTURE(printComposite, A2, "A2")->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK_CAPTURE(printComposite, A0, "A0")->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

}  // namespace
