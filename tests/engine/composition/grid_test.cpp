#include "engine/composition/grid.h"

#include <gtest/gtest.h>

#include <functional>

#include "engine/composition/occasion_mask.h"
#include "engine/project/poster_tables.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;

// A one-band canvas of A2 landscape size, black, with white (or grey) rectangles.
struct Rectangle {
    std::int64_t x, y, w, h;
    std::uint8_t value = 255;
};

PillowImage canvasWith(std::initializer_list<Rectangle> rectangles, std::int64_t width = 2400, std::int64_t height = 1697)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0);
    for (const auto& r : rectangles)
        for (auto y = r.y; y < r.y + r.h; ++y)
            for (auto x = r.x; x < r.x + r.w; ++x)
                pixels[static_cast<std::size_t>(y * width + x)] = r.value;
    return PillowImage(width, height, 1, std::move(pixels));
}

TEST(Coverage, SumsClippedSquaresAndBoxesBrightPixels)
{
    const auto mask = canvasWith({{2, 1, 3, 2, 255}, {0, 0, 1, 1, 127}}, 6, 4);
    const Layout::Coverage coverage(mask);
    EXPECT_EQ(coverage.integral.size(), 7u * 5u);
    const struct { std::int64_t x, y, size, sum; } cases[] = {
        {0, 0, 6, 6 * 255 + 127}, {2, 1, 1, 255}, {-2, -2, 3, 127}, {4, 2, 5, 255}, {6, 0, 2, 0}, {-9, -9, 3, 0},
        {1, 1, 2, 255 * 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(coverage.sum(c.x, c.y, c.size), c.sum) << c.x << "," << c.y << " " << c.size;
    ASSERT_TRUE(coverage.box);
    EXPECT_EQ(*coverage.box, (Layout::Coverage::Box{2, 1, 4, 2}));
    EXPECT_FALSE(Layout::Coverage(canvasWith({{0, 0, 6, 4, 127}}, 6, 4)).box);
}

TEST(Coverage, LargeMasksSumAsCountedPixelByPixel)
{
    // The table is made in parts across cores: masks of several shapes, wider and taller than a part,
    // against sums counted pixel by pixel.
    const struct { std::int64_t width, height; } shapes[] = {{1, 1}, {3, 700}, {1300, 5}, {777, 513}, {2400, 1697}};
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return state >> 8;
    };
    for (const auto& shape : shapes) {
        std::vector<std::uint8_t> pixels(static_cast<std::size_t>(shape.width * shape.height));
        for (auto& pixel : pixels)
            pixel = static_cast<std::uint8_t>(next() % 7 == 0 ? 255 : next() % 120);
        const PillowImage mask(shape.width, shape.height, 1, pixels);
        const Layout::Coverage coverage(mask);
        const auto at = [&](std::int64_t x, std::int64_t y) {
            return pixels[static_cast<std::size_t>(y * shape.width + x)];
        };
        Layout::Coverage::Box box{shape.width, shape.height, -1, -1};
        for (std::int64_t y = 0; y < shape.height; ++y)
            for (std::int64_t x = 0; x < shape.width; ++x)
                if (at(x, y) >= 128)
                    box = {std::min(box.minX, x), std::min(box.minY, y), std::max(box.maxX, x), y};
        ASSERT_TRUE(coverage.box) << shape.width << "x" << shape.height;
        EXPECT_EQ(*coverage.box, box) << shape.width << "x" << shape.height;
        for (int trial = 0; trial < 40; ++trial) {
            const auto size = static_cast<std::int64_t>(next() % 90) + 1;
            const auto x = static_cast<std::int64_t>(next() % static_cast<std::uint32_t>(shape.width + 20)) - 10;
            const auto y = static_cast<std::int64_t>(next() % static_cast<std::uint32_t>(shape.height + 20)) - 10;
            std::int64_t sum = 0;
            for (auto row = std::max<std::int64_t>(y, 0); row < std::min(y + size, shape.height); ++row)
                for (auto column = std::max<std::int64_t>(x, 0); column < std::min(x + size, shape.width); ++column)
                    sum += at(column, row);
            EXPECT_EQ(coverage.sum(x, y, size), sum) << shape.width << "x" << shape.height << " at " << x << "," << y;
        }
    }
}

TEST(OpenGrid, TargetBeyondEveryCountTakesTheDensestPitch)
{
    // White everywhere: pitch 24 has 46 rows in the two-character band (from 243, below 1333) and 100
    // columns (from 0, below 2378).
    const auto grid = Layout::openGrid(100000, canvasWith({{0, 0, 2400, 1697}}), "40", "A2", false);
    EXPECT_EQ(grid.pitch, 24);
    ASSERT_EQ(grid.cells.size(), 4600u);
    EXPECT_EQ(grid.cells.front(), (Layout::Cell{0, 243, 22, 22}));
    EXPECT_EQ(grid.cells.back(), (Layout::Cell{2376, 243 + 45 * 24, 22, 22}));
}

TEST(OpenGrid, BrightMeansAbove220)
{
    EXPECT_EQ(engineErrorOf([] { (void)Layout::openGrid(5000, canvasWith({{0, 0, 2400, 1697, 220}}), "40", "A2", false); }),
              "No grid fits this occasion.");
    EXPECT_EQ(Layout::openGrid(5000, canvasWith({{0, 0, 2400, 1697, 221}}), "40", "A2", false).cells.size(), 4600u);
}

TEST(OpenGrid, TargetOfOneNeedsAPitchWithExactlyOneCell)
{
    EXPECT_EQ(engineErrorOf([] { (void)Layout::openGrid(1, canvasWith({{0, 0, 2400, 1697}}), "40", "A2", false); }),
              "No grid fits this occasion.");
    const auto grid = Layout::openGrid(1, canvasWith({{1100, 700, 60, 60}}), "40", "A2", false);
    ASSERT_EQ(grid.cells.size(), 1u);
    const auto& cell = grid.cells.front();
    EXPECT_GE(cell.x, 1100);
    EXPECT_LE(cell.x + cell.w, 1160);
    EXPECT_GE(cell.y, 700);
    EXPECT_LE(cell.y + cell.h, 760);
}

TEST(Grid, Failures)
{
    const auto black = canvasWith({});
    const auto white = canvasWith({{0, 0, 2400, 1697}});
    const struct { const char* name; std::function<void()> call; const char* message; } cases[] = {
        {"black open", [&] { (void)Layout::grid(500, black, "40", "A2", false, false); }, "No grid fits this occasion."},
        {"black fitted", [&] { (void)Layout::grid(500, black, "40", "A2", false, true); }, "No grid fits this occasion."},
        {"target 0", [&] { (void)Layout::grid(0, white, "40", "A2", false, true); }, "No grid fits this occasion."},
        {"bad occasion", [&] { (void)Layout::grid(500, white, "", "A2", false, true); },
         "Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf(c.call), c.message) << c.name;
}

// Cells of one grid: squares of side pitch − 2 on a lattice of the pitch, in reading order.
void expectReadingOrderLattice(const Layout::Grid& grid)
{
    ASSERT_FALSE(grid.cells.empty());
    const auto& first = grid.cells.front();
    for (std::size_t i = 0; i < grid.cells.size(); ++i) {
        const auto& cell = grid.cells[i];
        EXPECT_EQ(cell.w, grid.pitch - 2);
        EXPECT_EQ(cell.h, cell.w);
        EXPECT_EQ(((cell.x - first.x) % grid.pitch + grid.pitch) % grid.pitch, 0);
        EXPECT_EQ(((cell.y - first.y) % grid.pitch + grid.pitch) % grid.pitch, 0);
        if (i > 0) {
            const auto& before = grid.cells[i - 1];
            EXPECT_TRUE(cell.y > before.y || (cell.y == before.y && cell.x > before.x)) << i;
        }
    }
}

TEST(Grid, RealOccasionsStayWithinEachDensity)
{
    const auto assets = testing::assetsFolder();
    const struct { const char* occasion; const char* paper; bool portrait; } posters[] = {
        {"40", "A2", false}, {"LOVE", "A3", true}, {"\u2665", "A2", true},
    };
    for (const auto& poster : posters) {
        const auto mask = Layout::mask(poster.occasion, "studio", assets, 1.0, std::nullopt, poster.paper, poster.portrait);
        const Layout::Coverage coverage(mask);
        for (const auto& density : Engine::densities) {
            const auto target = Engine::targetForDensity(poster.paper, density.name);
            for (const bool fitted : {false, true}) {
                SCOPED_TRACE(std::string(poster.occasion) + " " + std::string(density.name) + (fitted ? " fitted" : " open"));
                const auto grid = Layout::grid(target, mask, poster.occasion, poster.paper, poster.portrait, fitted);
                const auto count = static_cast<std::int64_t>(grid.cells.size());
                EXPECT_LE(count, target);
                EXPECT_GE(count, target * 8 / 10);  // the search gets close to the target
                expectReadingOrderLattice(grid);
                for (const auto& cell : grid.cells) {
                    const auto sum = coverage.sum(cell.x, cell.y, cell.w);
                    if (fitted)
                        EXPECT_GE(2 * sum, 255 * cell.w * cell.w);
                    else
                        EXPECT_GE(sum, 254 * cell.w * cell.w);  // wholly inside, up to the anti-aliased rim
                }
            }
        }
    }
}

TEST(Grid, FittedCellsMayReachPastTheCanvas)
{
    // White up to the canvas edges: a fitted grid aligned off the canvas keeps edge cells that are at
    // least half on it.
    const auto grid = Layout::grid(300, canvasWith({{0, 0, 2400, 1697}}), "40", "A2", false, true);
    EXPECT_LE(grid.cells.size(), 300u);
    expectReadingOrderLattice(grid);
}

TEST(Grid, FittedToleranceGrowsWithTheTarget)
{
    const struct { std::int64_t target, tolerance; } cases[] = {{1, 2}, {49, 2}, {50, 2}, {74, 2}, {75, 3}, {100, 4}, {1000, 40}};
    for (const auto& c : cases)
        EXPECT_EQ(Layout::fittedTolerance(c.target), c.tolerance) << c.target;
}

TEST(Grid, MosaicStyleReadsTheGridKey)
{
    const struct { const char* layout; const char* style; } cases[] = {
        {R"({"grid": 2})", "filled"}, {R"({"grid": 2.0})", "filled"}, {R"({"grid": 1, "grid": 2})", "filled"},
        {R"({"grid": "2"})", "open"}, {R"({"grid": 1})", "open"},     {R"({})", "open"},
        {R"([2])", "open"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Layout::mosaicStyle(JSON::parse(c.layout)), c.style) << c.layout;
        EXPECT_EQ(Layout::isFitted(JSON::parse(c.layout)), std::string(c.style) == "filled") << c.layout;
    }
    EXPECT_FALSE(Layout::isFitted(std::nullopt));
}

TEST(Grid, ValidMosaicStyleIsCaseSensitive)
{
    EXPECT_EQ(Layout::validMosaicStyle("open"), "open");
    EXPECT_EQ(Layout::validMosaicStyle("filled"), "filled");
    for (const char* style : {"Open", "FILLED", "", "grid"})
        EXPECT_EQ(engineErrorOf([&] { (void)Layout::validMosaicStyle(style); }), "Choose Open grid or Filled shape.") << style;
}

}  // namespace
}  // namespace rirazovar
