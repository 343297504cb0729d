// The layout of a poster at preview size: the occasion mask, the grid search for 1,000 cells, the
// arrangement of 1,000 photos and the edge fills of a filled shape.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/composition/arrangement.h"
#include "engine/composition/grid.h"
#include "engine/composition/occasion_mask.h"

namespace {

using namespace rirazovar;

const std::filesystem::path assets = RIRAZOVAR_ASSETS_DIR;
constexpr std::int64_t target = 1000;

const char* const occasions[] = {"40", "LOVE", "\u2665"};

std::vector<JSON> photos(std::int64_t count)
{
    std::vector<JSON> result;
    for (std::int64_t i = 0; i < count; ++i)
        result.push_back(JSON::object({{"id", "photo-" + std::to_string(i)},
                                       {"date", "2024-06-" + std::to_string(10 + i % 20) + "T12:00:00"},
                                       {"color", JSON::array({JSON(double(i * 37 % 256)), JSON(double(i * 91 % 256)),
                                                              JSON(double(i * 53 % 256))})}}));
    return result;
}

void maskAndGrid(benchmark::State& state)
{
    const char* occasion = occasions[state.range(0)];
    const bool fitted = state.range(1) != 0;
    std::size_t cells = 0;
    for (auto _ : state) {
        const auto mask = Layout::mask(occasion, "studio", assets, 1.0, std::nullopt, "A2", false);
        const auto grid = Layout::grid(target, mask, occasion, "A2", false, fitted);
        cells = grid.cells.size();
        benchmark::DoNotOptimize(grid);
    }
    state.counters["cells"] = static_cast<double>(cells);
}
BENCHMARK(maskAndGrid)->ArgsProduct({{0, 1, 2}, {0, 1}})->Unit(benchmark::kMillisecond);

void mask(benchmark::State& state)
{
    for (auto _ : state)
        benchmark::DoNotOptimize(Layout::mask(occasions[state.range(0)], "studio", assets, 1.0, std::nullopt, "A2", false));
}
BENCHMARK(mask)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

void arrangeAndFill(benchmark::State& state)
{
    const auto shape = Layout::mask("40", "studio", assets, 1.0, std::nullopt, "A2", false);
    const auto grid = Layout::grid(target, shape, "40", "A2", false, true);
    const auto pool = photos(static_cast<std::int64_t>(grid.cells.size()));
    std::size_t fills = 0;
    for (auto _ : state) {
        const auto placement = Layout::arrange(pool, grid.cells);
        fills = Layout::fills(placement, shape).size();
        benchmark::DoNotOptimize(placement);
    }
    state.counters["fills"] = static_cast<double>(fills);
}
BENCHMARK(arrangeAndFill)->Unit(benchmark::kMillisecond);

}  // namespace
