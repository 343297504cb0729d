#include "engine/composition/renderer_compose.h"

#include <gtest/gtest.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/composition/tile_alpha.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar {
namespace {

using Rgb = std::array<std::uint8_t, 3>;
constexpr Rgb background{250, 240, 230};
constexpr Rgb shape{20, 40, 60};

Renderer::Composition composition(std::int64_t width, std::int64_t height, std::int64_t canvasWidth,
                                  std::int64_t canvasHeight)
{
    Renderer::Composition result;
    result.width = width;
    result.height = height;
    result.canvasWidth = canvasWidth;
    result.canvasHeight = canvasHeight;
    result.colours = {"#faf0e6", "#000000", "#14283c", "#c80000"};
    result.posterText = JSON::object();
    // Fonts that do not exist: a poster without text must not need them.
    result.fonts = {"/none/numeral.ttf", "/none/name.ttf", "/none/caption.ttf", "/none/small.ttf"};
    result.assets = testing::assetsFolder();
    return result;
}

std::pair<Layout::Cell, JSON> cell(std::int64_t x, std::int64_t y, std::int64_t w, std::int64_t h, JSON id)
{
    return {{x, y, w, h}, JSON::object({{"id", std::move(id)}, {"date", "2020-01-01"}})};
}

// Each tile a solid colour made from its id's first character, red channel only.
PillowImage solidTile(const Renderer::TileWork& tile)
{
    const auto red = static_cast<std::uint8_t>(tile.id.empty() ? 1 : tile.id[0]);
    return PillowImage(tile.w, tile.h, {red, 0, 0});
}

// The composite with solid tiles, and the tiles loaded, sorted by id (loads come in any order).
std::pair<Renderer::Composed, std::vector<Renderer::TileWork>> composeRecordingLoads(const Renderer::Composition& input)
{
    std::mutex lock;
    std::vector<Renderer::TileWork> loaded;
    auto composed = Renderer::compose(input, [&](const Renderer::TileWork& tile) {
        const std::lock_guard guard(lock);
        loaded.push_back(tile);
        return solidTile(tile);
    });
    std::sort(loaded.begin(), loaded.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    return {std::move(composed), std::move(loaded)};
}

Renderer::TileLoader failingLoader()
{
    return [](const Renderer::TileWork&) -> PillowImage { throw std::logic_error("no tile may be loaded"); };
}

TEST(Compose, AnEmptyLayoutShowsTheBackgroundAndTheShapeOnly)
{
    auto input = composition(6, 4, 6, 4);
    input.numberMask = PillowImage(6, 4, 1, std::vector<std::uint8_t>{0, 0, 0, 0, 0, 0,    //
                                                                      0, 255, 255, 128, 0, 0,  //
                                                                      0, 255, 255, 64, 0, 0,   //
                                                                      0, 0, 0, 0, 0, 0});
    const auto composed = Renderer::compose(input, failingLoader());
    EXPECT_TRUE(composed.placements.empty());
    PillowImage expected(6, 4, background);
    Renderer::blendCoverage(expected, *input.numberMask, 0, 0, shape);
    EXPECT_EQ(composed.image, expected);
    EXPECT_EQ(composed.image(1, 1, 0), shape[0]);
    EXPECT_EQ(composed.image(3, 1, 0), (250 * 127 + 20 * 128 + 128 + ((250 * 127 + 20 * 128 + 128) >> 8)) >> 8)
        << "the mask's coverage anti-aliases the edge";
    EXPECT_EQ(Renderer::compose(composition(6, 4, 6, 4), failingLoader()).image, PillowImage(6, 4, background));
}

TEST(Compose, RecordsThePlacedCellsInLayoutOrderAndDrawsTheFillsToo)
{
    auto input = composition(200, 100, 100, 50);  // output pixels are twice the canvas units
    for (int i = 0; i < 40; ++i)
        input.placed.push_back(cell(i % 10 * 10, i / 10 * 10, 10, 10, "p" + std::to_string(i)));
    input.fills = {cell(0, 40, 10, 10, "fill")};
    const auto [composed, loaded] = composeRecordingLoads(input);
    ASSERT_EQ(composed.placements.size(), 40u);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(composed.placements[static_cast<std::size_t>(i)],
                  JSON::object({{"x", i % 10 * 10}, {"y", i / 10 * 10}, {"w", 10}, {"h", 10}, {"id", "p" + std::to_string(i)}}))
            << i;
    ASSERT_EQ(loaded.size(), 41u);
    std::set<std::string> ids;
    for (const auto& tile : loaded) {
        ids.insert(tile.id);
        EXPECT_EQ(tile.x, 2 * tile.cell.x);
        EXPECT_EQ(tile.w, 20);
    }
    EXPECT_TRUE(ids.contains("fill"));
    EXPECT_EQ(composed.image(5, 85, 0), 'f') << "the fill's tile";
}

TEST(Compose, RoundsEachTileEdgeByItselfAndDrawsOnlyInsideTheCanvas)
{
    // 3 output pixels per 2 canvas units: 1.5 × 3 = 4.5 rounds to 4, 1.5 × 5 = 7.5 to 8.
    auto input = composition(30, 15, 20, 10);
    input.placed = {cell(3, 5, 5, 3, "a"), cell(17, -1, 6, 3, "b")};
    const auto [composed, loaded] = composeRecordingLoads(input);
    ASSERT_EQ(loaded.size(), 2u);
    EXPECT_EQ((std::array{loaded[0].x, loaded[0].y, loaded[0].w, loaded[0].h}), (std::array<std::int64_t, 4>{4, 8, 8, 4}));
    EXPECT_EQ((std::array{loaded[1].x, loaded[1].y, loaded[1].w, loaded[1].h}), (std::array<std::int64_t, 4>{26, -2, 9, 4}));
    EXPECT_EQ(composed.image(29, 0, 0), 'b');
    EXPECT_EQ(composed.image(29, 1, 0), 'b');
    EXPECT_EQ(composed.image(29, 2, 0), background[0]);
}

TEST(Compose, AsksForEachTileAtTheRectangleOfItsCell)
{
    // Whoever prepares tiles ahead (the design previews) sizes them with tileWork: the loads must agree.
    auto input = composition(30, 15, 20, 10);
    input.placed = {cell(3, 5, 5, 3, "a"), cell(17, -1, 6, 3, "b"), cell(1, 1, 7, 7, "c")};
    input.fills = {cell(-3, 3, 5, 5, "d")};
    // Loads are sorted by id: the placed cells, then the fill.
    const auto loaded = composeRecordingLoads(input).second;
    ASSERT_EQ(loaded.size(), 4u);
    for (std::size_t i = 0; i < loaded.size(); ++i) {
        const auto& [placedCell, record] = i < 3 ? input.placed[i] : input.fills[i - 3];
        EXPECT_EQ(loaded[i], Renderer::tileWork(*record["id"]->asString(), placedCell, {30, 15}, {20, 10})) << i;
    }
    // Halves go to the even neighbour: 1.5 × 3 = 4.5 to 4, 1.5 × 7 = 10.5 to 10, 1.5 × −3 = −4.5 to −4.
    EXPECT_EQ(loaded[0].h, 4);
    EXPECT_EQ(loaded[2].w, 10);
    EXPECT_EQ(loaded[3].x, -4);
}

TEST(Compose, CutsTilesToTheClipMaskInTheFilledStyle)
{
    // The left half of the poster is the shape.
    auto input = composition(40, 20, 40, 20);
    std::vector<std::uint8_t> mask(40 * 20, 0);
    for (std::int64_t y = 0; y < 20; ++y)
        for (std::int64_t x = 0; x < 20; ++x)
            mask[static_cast<std::size_t>(y * 40 + x)] = 255;
    input.clipMask = PillowImage(40, 20, 1, mask);
    input.placed = {cell(2, 2, 8, 8, "inside")};
    input.fills = {cell(25, 2, 8, 8, "outside"), cell(16, 12, 8, 8, "across")};
    const auto composed = Renderer::compose(input, solidTile);
    PillowImage expected(40, 20, background);
    const auto alpha = Renderer::cornerMask(8, 8, 1);
    Renderer::layTile(expected, PillowImage(8, 8, {'i', 0, 0}), alpha, 2, 2);
    Renderer::layTile(expected, PillowImage(8, 8, {'a', 0, 0}), Renderer::clip(alpha, *input.clipMask, 16, 12), 16, 12);
    EXPECT_EQ(composed.image, expected);
    EXPECT_EQ(composed.image(19, 15, 0), 'a');
    EXPECT_EQ(composed.image(20, 15, 0), background[0]);
    EXPECT_EQ(composed.placements.size(), 1u);
}

TEST(Compose, LoadsOneBatchOfTwiceTheCoresAtATime)
{
    const auto batch = static_cast<std::size_t>(std::max(1, 2 * tbb::this_task_arena::max_concurrency()));
    auto input = composition(400, 40, 400, 40);
    for (std::size_t i = 0; i < 5 * batch + 3; ++i)
        input.placed.push_back(cell(static_cast<std::int64_t>(i % 100 * 4), 0, 4, 4, std::to_string(i)));
    std::mutex lock;
    std::vector<std::size_t> batches;  // the batch of each load, in the order the loads began
    (void)Renderer::compose(input, [&](const Renderer::TileWork& tile) {
        {
            const std::lock_guard guard(lock);
            batches.push_back(std::stoul(tile.id) / batch);
        }
        return solidTile(tile);
    });
    ASSERT_EQ(batches.size(), input.placed.size());
    EXPECT_TRUE(std::is_sorted(batches.begin(), batches.end())) << "no load of a batch starts before the last one ended";
}

TEST(Compose, FailsWithTheFirstFailingTileInListOrder)
{
    auto input = composition(400, 10, 400, 10);
    for (int i = 0; i < 100; ++i)
        input.placed.push_back(cell(i * 4, 0, 4, 4, std::to_string(i)));
    const auto loader = [](const Renderer::TileWork& tile) {
        // Tiles 70 and 71 fail; in a batch of 16 they share the fifth batch, 99 comes later.
        if (tile.id == "70" || tile.id == "71" || tile.id == "99")
            throw EngineError("broken " + tile.id);
        return solidTile(tile);
    };
    EXPECT_EQ(testing::engineErrorOf([&] { (void)Renderer::compose(input, loader); }), "broken 70");
}

TEST(Compose, LaysOverlappingTilesInListOrderWhateverTheirRows)
{
    // Neighbours overlap by rounding, and a later tile may start higher than the one it covers: each
    // pixel must show the tiles over it in list order, with their corners, clipped, in 1 or 3 bands.
    auto input = composition(60, 60, 40, 40);
    std::vector<std::uint8_t> mask(60 * 60);
    for (std::size_t i = 0; i < mask.size(); ++i)
        mask[i] = static_cast<std::uint8_t>(i * 37 % 256 < 40 ? 0 : i * 37 % 256 > 200 ? 255 : i * 37 % 256);
    input.clipMask = PillowImage(60, 60, 1, mask);
    input.placed = {cell(5, 20, 9, 9, "a"), cell(9, 13, 9, 9, "b"), cell(0, 0, 40, 10, "c"), cell(11, 25, 7, 7, "d")};
    input.fills = {cell(0, 0, 12, 30, "e"), cell(30, 31, 9, 9, "f")};
    const auto tile = [](const Renderer::TileWork& work) {
        const auto seed = static_cast<std::uint32_t>(work.id[0]);
        return work.id == "d" ? testing::patternImage(0, seed, work.w, work.h, 1)
                              : testing::patternImage(0, seed, work.w, work.h, 3);
    };
    PillowImage expected(60, 60, background);
    const auto radius = Renderer::cornerRadius(60);
    for (const auto* cells : {&input.placed, &input.fills})
        for (const auto& [placedCell, record] : *cells) {
            const auto work = Renderer::tileWork(*record["id"]->asString(), placedCell, {60, 60}, {40, 40});
            Renderer::layTile(expected, tile(work),
                              Renderer::clip(Renderer::cornerMask(work.w, work.h, radius), *input.clipMask, work.x, work.y),
                              work.x, work.y);
        }
    EXPECT_EQ(Renderer::compose(input, tile).image, expected);
}

TEST(Compose, HandsOverRowsOnlyOnceNoTileDrawsOnThem)
{
    // Forty rows of tiles, then a fill near the top that covers some of them: it is laid after them,
    // but long before the bottom rows, so it holds up no row below it.
    auto input = composition(50, 400, 50, 400);
    for (int i = 0; i < 40; ++i)
        input.placed.push_back(cell(i % 2 * 25, i * 10, 25, 10, "p" + std::to_string(i)));
    input.fills = {cell(10, 40, 20, 20, "fill")};
    std::vector<std::pair<std::int64_t, std::vector<std::uint8_t>>> handed;  // rows and their pixels then
    const auto composed = Renderer::compose(input, solidTile, [&](const PillowImage& canvas, std::int64_t rows) {
        const auto pixels = canvas.pixels();
        handed.emplace_back(rows, std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + rows * 50 * 3));
    });
    ASSERT_FALSE(handed.empty());
    EXPECT_EQ(handed.back().first, 400);
    std::int64_t previous = 0;
    for (const auto& [rows, pixels] : handed) {
        EXPECT_GE(rows, previous);
        previous = rows;
        EXPECT_TRUE(std::equal(pixels.begin(), pixels.end(), composed.image.pixels().begin())) << rows;
    }
    ASSERT_GE(handed.size(), 2u);
    EXPECT_GT(handed[handed.size() - 2].first, 60) << "the rows below the fill are final before the last batch";
}

TEST(Compose, TellsTheRowObserverWhenItFails)
{
    // Whoever reads finished rows on other threads must stop before the canvas goes.
    auto input = composition(40, 400, 40, 400);
    for (int i = 0; i < 40; ++i)
        input.placed.push_back(cell(0, i * 10, 40, 10, std::to_string(i)));
    std::vector<std::int64_t> told;
    const auto loader = [](const Renderer::TileWork& tile) {
        if (tile.id == "39")
            throw EngineError("broken " + tile.id);
        return solidTile(tile);
    };
    EXPECT_EQ(testing::engineErrorOf([&] {
                  (void)Renderer::compose(input, loader, [&](const PillowImage&, std::int64_t rows) { told.push_back(rows); });
              }),
              "broken 39");
    ASSERT_FALSE(told.empty());
    EXPECT_EQ(told.back(), -1);
    EXPECT_EQ(std::count(told.begin(), told.end(), -1), 1);
}

TEST(Compose, FailsWithTheFirstFailingTileInListOrderWhereverItLies)
{
    // Tile 0 lies at the bottom and is loaded last; tile 20 fails in an earlier batch.
    auto input = composition(400, 100, 400, 100);
    input.placed.push_back(cell(0, 90, 4, 4, "0"));
    for (int i = 1; i < 60; ++i)
        input.placed.push_back(cell(i * 4, 0, 4, 4, std::to_string(i)));
    const auto loader = [](const Renderer::TileWork& tile) {
        if (tile.id == "0" || tile.id == "20")
            throw EngineError("broken " + tile.id);
        return solidTile(tile);
    };
    EXPECT_EQ(testing::engineErrorOf([&] { (void)Renderer::compose(input, loader); }), "broken 0");
}

TEST(Compose, ALetteringErrorComesBeforeAnyTileIsLoaded)
{
    auto input = composition(240, 170, 240, 170);
    input.posterText = JSON::object({{"title", "Anna"}});
    input.placed = {cell(0, 0, 10, 10, "a")};
    std::atomic<int> loads = 0;
    const auto loader = [&](const Renderer::TileWork& tile) {
        ++loads;
        return solidTile(tile);
    };
    EXPECT_EQ(testing::engineErrorOf([&] { (void)Renderer::compose(input, loader); }), "Font not found: name.ttf");
    EXPECT_EQ(loads, 0);
}

TEST(Compose, DrawsAStyledLetteringInItsColours)
{
    auto input = composition(1200, 848, 2400, 1697);
    input.textStyle = TextStyle::named("modern");
    input.posterText = JSON::object({{"title", "Anna"}, {"years", "1985"}});
    const auto composed = Renderer::compose(input, failingLoader());
    std::set<std::array<std::uint8_t, 3>> full;
    for (std::int64_t y = 0; y < composed.image.height(); ++y)
        for (std::int64_t x = 0; x < composed.image.width(); ++x)
            full.insert({composed.image(x, y, 0), composed.image(x, y, 1), composed.image(x, y, 2)});
    EXPECT_TRUE(full.contains({0, 0, 0})) << "the name in ink";
    EXPECT_TRUE(full.contains({200, 0, 0})) << "the years in accent";
}

}  // namespace
}  // namespace rirazovar
