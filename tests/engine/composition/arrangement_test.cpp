#include "engine/composition/arrangement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <set>

namespace rirazovar {
namespace {

using Layout::Cell;

// Photos "p0" … with a distinct day each, sorted by their arrangement keys, so a test can name the
// photo that the pool offers first, second, and so on.
std::vector<JSON> photosInKeyOrder(int count)
{
    std::vector<JSON> photos;
    for (int i = 0; i < count; ++i) {
        char date[32];
        std::snprintf(date, sizeof date, "%04d-01-01 12:00:00", 1900 + i);
        photos.push_back(JSON::object({{"id", "p" + std::to_string(i)}, {"date", date}}));
    }
    std::stable_sort(photos.begin(), photos.end(),
                     [](const JSON& a, const JSON& b) { return Layout::arrangementKey(a) < Layout::arrangementKey(b); });
    return photos;
}

std::string idOf(const JSON& photo) { return photo["id"]->asString().value_or(""); }

std::vector<std::string> idsOf(const Layout::Placement& placement)
{
    std::vector<std::string> ids;
    for (const auto& pair : placement)
        ids.push_back(idOf(pair.second));
    return ids;
}

// A row of touching cells of side 22 (pitch 24).
std::vector<Cell> row(int count, std::int64_t y = 0)
{
    std::vector<Cell> cells;
    for (int i = 0; i < count; ++i)
        cells.push_back({i * 24, y, 22, 22});
    return cells;
}

TEST(Arrangement, KeyIsTheDigestOfTheId)
{
    EXPECT_EQ(Layout::arrangementKey(JSON::object({{"id", "abc"}})),
              "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(Layout::arrangementKey(JSON::object({{"id", 7}})), Layout::arrangementKey(JSON::object()));
}

TEST(Arrangement, InputOrderPlaysNoPart)
{
    auto photos = photosInKeyOrder(80);
    for (std::size_t i = 0; i < photos.size(); ++i)
        photos[i].set("color", JSON::array({JSON(double(i * 7 % 255)), JSON(double(i * 13 % 255)), JSON(100.0)}));
    std::vector<Cell> cells;
    for (int y = 0; y < 5; ++y)
        for (const auto& cell : row(12, y * 24))
            cells.push_back(cell);
    const auto reference = Layout::arrange(photos, cells);
    ASSERT_EQ(reference.size(), cells.size());
    EXPECT_EQ(idOf(reference.front().second), idOf(photos.front()));  // the smallest key comes first
    std::mt19937 random(7);
    for (int round = 0; round < 3; ++round) {
        std::shuffle(photos.begin(), photos.end(), random);
        const auto again = Layout::arrange(photos, cells);
        EXPECT_EQ(idsOf(again), idsOf(reference));
        for (std::size_t i = 0; i < cells.size(); ++i)
            EXPECT_EQ(again[i].first, cells[i]);
    }
}

TEST(Arrangement, OnlyTheFirstFiftyOfThePoolAreWeighed)
{
    const auto photos = photosInKeyOrder(120);
    std::vector<Cell> cells;
    for (int y = 0; y < 4; ++y)
        for (const auto& cell : row(10, y * 24))
            cells.push_back(cell);
    const auto placement = Layout::arrange(photos, cells);
    for (std::size_t k = 0; k < placement.size(); ++k) {
        const auto rank = std::find_if(photos.begin(), photos.end(), [&](const JSON& p) { return idOf(p) == idOf(placement[k].second); }) - photos.begin();
        EXPECT_LT(rank, static_cast<std::ptrdiff_t>(50 + k)) << k;
    }
}

TEST(Arrangement, NeighboursOfTheSameDayOrColourAreKeptApart)
{
    // Pool order A, B, C. B shares A's day (or colour); C does not. Whether B loses the second cell
    // depends on whether that cell is A's neighbour.
    auto photos = photosInKeyOrder(3);
    const auto a = idOf(photos[0]), b = idOf(photos[1]), c = idOf(photos[2]);
    const auto sameDay = [&] {
        auto copy = photos;
        copy[1].set("date", *photos[0]["date"]);
        return copy;
    }();
    const auto sameColour = [&] {
        auto copy = photos;
        copy[0].set("color", JSON::array({JSON(10.0), JSON(10.0), JSON(10.0)}));
        copy[1].set("color", JSON::array({JSON(10.0), JSON(10.0), JSON(10.0)}));
        copy[2].set("color", JSON::array({JSON(75.0), JSON(10.0), JSON(10.0)}));
        return copy;
    }();
    const struct { const char* name; const std::vector<JSON>& photos; Cell second; std::string expected; } cases[] = {
        {"same day, touching", sameDay, {24, 0, 22, 22}, c},
        {"same day, diagonal", sameDay, {24, 24, 22, 22}, c},
        {"same day, two pitches away", sameDay, {48, 0, 22, 22}, b},
        {"same colour, touching", sameColour, {24, 0, 22, 22}, c},
        {"no colours, touching", photos, {24, 0, 22, 22}, b},
    };
    for (const auto& test : cases) {
        const auto placement = Layout::arrange(test.photos, {{0, 0, 22, 22}, test.second});
        EXPECT_EQ(idsOf(placement), (std::vector<std::string>{a, test.expected})) << test.name;
    }
}

TEST(Arrangement, LooksBackSixtyPlacements)
{
    // Cell 0 gets the first photo; far-apart cells take the next ones in pool order; then a cell
    // touching cell 0 is offered first a photo of cell 0's day, which loses only while cell 0 is
    // among the last sixty placed.
    for (const int between : {59, 60}) {
        auto photos = photosInKeyOrder(between + 3);
        photos[between + 1].set("date", *photos[0]["date"]);
        std::vector<Cell> cells{{0, 0, 22, 22}};
        for (int i = 0; i < between; ++i)
            cells.push_back({i * 100, 1000, 22, 22});
        cells.push_back({24, 0, 22, 22});
        const auto placement = Layout::arrange(photos, cells);
        ASSERT_EQ(placement.size(), cells.size());
        const auto expected = between == 60 ? idOf(photos[between + 1]) : idOf(photos[between + 2]);
        EXPECT_EQ(idOf(placement.back().second), expected) << between;
    }
}

TEST(Arrangement, FewerPhotosThanCellsLeavesTheLastCellsEmpty)
{
    EXPECT_EQ(Layout::arrange(photosInKeyOrder(3), row(5)).size(), 3u);
    EXPECT_TRUE(Layout::arrange({}, row(5)).empty());
}

TEST(Arrangement, ColourCloseness)
{
    const auto photo = [](std::initializer_list<JSON> colour) { return JSON::object({{"color", JSON::array(colour)}}); };
    const struct { const char* name; JSON a, b; double closeness; } cases[] = {
        {"equal", photo({1.0, 2.0, 3.0}), photo({1.0, 2.0, 3.0}), 1.0},
        {"65 apart", photo({0.0, 0.0, 0.0}), photo({65.0, 0.0, 0.0}), 0.0},
        {"100 apart", photo({0.0, 0.0, 0.0}), photo({60.0, 80.0, 0.0}), 0.0},
        {"32.5 apart", photo({0.0, 0.0, 0.0}), photo({32.5, 0.0, 0.0}), 0.5},
        {"no colour", JSON::object(), photo({255.0, 0.0, 0.0}), 1.0},
        {"empty colour", photo({}), photo({255.0, 0.0, 0.0}), 1.0},
        {"shorter list", photo({0.0}), photo({0.0, 200.0, 200.0}), 1.0},
        {"non-numbers skipped", photo({"x", 0.0, 0.0}), photo({0.0, 0.0, 65.0}), 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(Layout::colourCloseness(c.a, c.b), c.closeness) << c.name;
}

// A black canvas with white rectangles (x, y, w, h).
PillowImage maskWith(std::initializer_list<std::array<std::int64_t, 4>> rectangles)
{
    const std::int64_t width = 800, height = 400;
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height), 0);
    for (const auto& r : rectangles)
        for (auto y = r[1]; y < r[1] + r[3]; ++y)
            for (auto x = r[0]; x < r[0] + r[2]; ++x)
                pixels[static_cast<std::size_t>(y * width + x)] = 255;
    return PillowImage(width, height, 1, std::move(pixels));
}

TEST(EdgeFills, RepeatFarFromTheCopiesOnlyOnTheRim)
{
    // Placed: P at (240, 240) and Q eight pitches to its right. Along their row the squares after P
    // are white for 5 columns (a rim square: filled), 1 column (too little: skipped) and 12 columns
    // (half covered, a cell of the grid itself: skipped).
    const auto photos = photosInKeyOrder(2);
    const Layout::Placement placement{{{240, 240, 22, 22}, photos[0]}, {{432, 240, 22, 22}, photos[1]}};
    const auto mask = maskWith({{240, 240, 22, 22}, {432, 240, 22, 22}, {264, 240, 5, 22}, {288, 240, 1, 22},
                                {312, 240, 12, 22}});
    const auto result = Layout::fills(placement, mask);
    ASSERT_EQ(result.size(), 1u);
    EXPECT_EQ(result[0].first, (Cell{264, 240, 22, 22}));
    // P is one pitch away: 0.5 + 10 × 5² = 250.5; Q, seven pitches away, scores 0.5 and its colour.
    EXPECT_EQ(idOf(result[0].second), idOf(photos[1]));
}

TEST(EdgeFills, RepeatsSpreadAlongTheRim)
{
    // A long rim below a row of placed cells: the fills use every placed photo before repeating one.
    const auto photos = photosInKeyOrder(8);
    Layout::Placement placement;
    for (int i = 0; i < 8; ++i)
        placement.push_back({{24 + i * 24 * 3, 24, 22, 22}, photos[static_cast<std::size_t>(i)]});
    const auto mask = maskWith({{24, 24, 24 * 24, 22}, {24, 48, 24 * 24, 6}});
    const auto result = Layout::fills(placement, mask);
    ASSERT_FALSE(result.empty());
    for (const auto& [cell, photo] : result)
        EXPECT_TRUE(cell.y == 24 || cell.y == 48) << cell.x << "," << cell.y;
    std::set<std::string> distinct;
    for (const auto& [cell, photo] : result)
        distinct.insert(idOf(photo));
    EXPECT_GE(distinct.size(), std::min<std::size_t>(result.size(), 6));
}

TEST(EdgeFills, NothingToFill)
{
    const auto photos = photosInKeyOrder(1);
    const auto white = maskWith({{0, 0, 800, 400}});
    EXPECT_TRUE(Layout::fills({}, white).empty());
    EXPECT_TRUE(Layout::fills({{{0, 0, 0, 0}, photos[0]}}, white).empty());
    EXPECT_TRUE(Layout::fills({{{0, 0, 22, 22}, photos[0]}}, maskWith({})).empty());
}

}  // namespace
}  // namespace rirazovar
