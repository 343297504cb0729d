#include "engine/composition/whole_tiles.h"

#include <gtest/gtest.h>

#include "engine/composition/occasion_mask.h"
#include "tests/support/assets.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::assetsFolder;

JSON tile(std::int64_t x, std::int64_t y, std::int64_t w)
{
    return JSON::object({{"x", x}, {"y", y}, {"w", w}, {"h", w}, {"id", "p"}});
}

JSON layoutWith(const char* occasion, JSON::Array tiles, std::optional<JSON> grid, bool portrait = false)
{
    auto layout = JSON::object({{"occasion", occasion}, {"typography", "studio"}, {"paper", "A2"}, {"tiles", JSON(tiles)}});
    if (grid)
        layout.set("grid", *grid);
    if (portrait)
        layout.set("orientation", "portrait");
    return layout;
}

// An open-grid cell of the poster: wholly inside its occasion.
JSON insideTile(const char* occasion, bool portrait)
{
    const auto mask = Layout::mask(occasion, "studio", assetsFolder(), 1.0, std::nullopt, "A2", portrait);
    const auto cells = Layout::openGrid(200, mask, occasion, "A2", portrait).cells;
    const auto& cell = cells[cells.size() / 2];
    return tile(cell.x, cell.y, cell.w);
}

TEST(WholeTiles, FittedLayoutTellsEachTile)
{
    const JSON::Array tiles{
        insideTile("40", false),
        tile(0, 0, 40),                                  // the empty corner of the canvas
        tile(2390, 1690, 40),                            // mostly off the canvas
        tile(1000, 700, 0),                              // no width
        JSON::object({{"y", 700}, {"w", 30}}),           // no x
        JSON("p"),                                       // not a tile
    };
    EXPECT_EQ(Layout::wholeTiles(layoutWith("40", tiles, JSON(2)), assetsFolder()),
              (std::vector<bool>{true, false, false, false, false, false}));
}

TEST(WholeTiles, OpenOrInvalidLayoutsAreWhole)
{
    testing::TemporaryFolder noFonts;
    const JSON::Array tiles{tile(0, 0, 40), JSON("p")};
    const struct { const char* name; JSON layout; std::vector<bool> whole; } cases[] = {
        {"no grid", layoutWith("40", tiles, std::nullopt), {true, true}},
        {"grid 1", layoutWith("40", tiles, JSON(1)), {true, true}},
        {"grid text", layoutWith("40", tiles, JSON("2")), {true, true}},
        {"invalid occasion", layoutWith("123456", tiles, JSON(2)), {true, true}},
        {"no tiles", layoutWith("40", {}, JSON(2)), {}},
        {"not an object", JSON::array({tile(0, 0, 40)}), {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Layout::wholeTiles(c.layout, noFonts.path()), c.whole) << c.name;
}

TEST(WholeTiles, FailedMaskStaysCachedForItsPoster)
{
    testing::TemporaryFolder noFonts;
    const auto inside = insideTile("86", false);
    const auto landscape = layoutWith("86", {inside}, JSON(2));
    EXPECT_EQ(Layout::wholeTiles(landscape, noFonts.path()), std::vector<bool>{false});
    // Same occasion, typography, paper and orientation: the failure is remembered.
    EXPECT_EQ(Layout::wholeTiles(landscape, assetsFolder()), std::vector<bool>{false});
    // Another orientation is another key: its mask is made again.
    const auto portrait = layoutWith("86", {insideTile("86", true)}, JSON(2), true);
    EXPECT_EQ(Layout::wholeTiles(portrait, assetsFolder()), std::vector<bool>{true});
    EXPECT_EQ(Layout::wholeTiles(landscape, assetsFolder()), std::vector<bool>{true});
}

}  // namespace
}  // namespace rirazovar
