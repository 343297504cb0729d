#include "engine/composition/tile_alpha.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

namespace rirazovar {
namespace {

using Point = std::pair<std::int64_t, std::int64_t>;

std::set<Point> clearedPixels(const PillowImage& mask)
{
    std::set<Point> cleared;
    for (std::int64_t y = 0; y < mask.height(); ++y)
        for (std::int64_t x = 0; x < mask.width(); ++x) {
            const auto value = mask(x, y, 0);
            EXPECT_TRUE(value == 0 || value == 255) << x << "," << y;
            if (value == 0)
                cleared.insert({x, y});
        }
    return cleared;
}

PillowImage gray(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> values)
{
    return PillowImage(width, height, 1, std::move(values));
}

TEST(CornerRadius, IsTwoPixelsPer2400RoundedHalfToEvenAndAtLeastOne)
{
    const struct {
        std::int64_t width, radius;
    } cases[] = {{2400, 2}, {1697, 1}, {600, 1}, {0, 1}, {1800, 2}, {3000, 2}, {3600, 3}, {7016, 6}, {9933, 8}};
    for (const auto& c : cases)
        EXPECT_EQ(Renderer::cornerRadius(c.width), c.radius) << c.width;
}

TEST(CornerMask, ClearsOnlyThePixelsOutsideTheCornerCircles)
{
    const struct { std::int64_t w, h, r; std::set<Point> cleared; } cases[] = {
        // A 2400 px preview: only the corner pixel itself, 1.5 px from the centre on both axes.
        {10, 8, 2, {{0, 0}, {9, 0}, {0, 7}, {9, 7}}},
        // A radius of 1 leaves every pixel.
        {10, 8, 1, {}},
        // Narrower than two radii: the middle column counts from the right edge, the rest from the left.
        {3, 3, 2, {{0, 0}, {2, 0}, {0, 2}, {2, 2}}},
        {12, 12, 4, {{0, 0}, {1, 0}, {0, 1}, {11, 0}, {10, 0}, {11, 1}, {0, 11}, {1, 11}, {0, 10},
                      {11, 11}, {10, 11}, {11, 10}}},
    };
    for (const auto& c : cases) {
        const auto mask = Renderer::cornerMask(c.w, c.h, c.r);
        ASSERT_EQ(mask.bands(), 1);
        EXPECT_EQ(clearedPixels(mask), c.cleared) << c.w << "x" << c.h << " r" << c.r;
    }
}

TEST(Clip, CutsTheAlphaByTheMaskAtTheTilePosition)
{
    // A 4 × 1 mask: full, half, none, full.
    const auto mask = gray(4, 1, {255, 128, 0, 255});
    const auto alpha = gray(2, 1, {255, 200});
    const struct { std::int64_t x, y; std::vector<std::uint8_t> expected; } cases[] = {
        {0, 0, {255, 100}},  // ⌊200 × 128 / 255⌋
        {1, 0, {128, 0}},
        {3, 0, {255, 0}},    // the right pixel lies beyond the mask
        {-1, 0, {0, 200}},   // the left one before it
        {0, 1, {0, 0}},      // below the mask
    };
    for (const auto& c : cases) {
        const auto clipped = Renderer::clip(alpha, mask, c.x, c.y);
        EXPECT_EQ(std::vector<std::uint8_t>(clipped.pixels().begin(), clipped.pixels().end()), c.expected)
            << c.x << "," << c.y;
    }
    EXPECT_EQ(alpha, gray(2, 1, {255, 200})) << "the cached alpha stays as it was";
}

TEST(Clip, KeepsTheRoundedCornersOfATileInsideTheShape)
{
    const auto corners = Renderer::cornerMask(6, 6, 2);
    const auto inside = gray(10, 10, std::vector<std::uint8_t>(100, 255));
    const auto clipped = Renderer::clip(corners, inside, 2, 3);
    EXPECT_EQ(clipped, corners);
    EXPECT_EQ(clipped.pixels().data(), corners.pixels().data()) << "nothing changed, so nothing is copied";
}

TEST(LayTile, WritesOnlyInsideTheCanvasAndBlendsByAlpha)
{
    // A 2 × 2 white tile over a black 3 × 3 canvas, alpha full, half, none, full.
    const PillowImage tile(2, 2, {255, 255, 255});
    const auto alpha = gray(2, 2, {255, 128, 0, 255});
    const struct { std::int64_t x, y; std::vector<std::uint8_t> expected; } cases[] = {
        {0, 0, {255, 128, 0, 0, 255, 0, 0, 0, 0}},
        {2, 2, {0, 0, 0, 0, 0, 0, 0, 0, 255}},     // only the tile's top left lies inside
        {-1, -1, {255, 0, 0, 0, 0, 0, 0, 0, 0}},   // only its bottom right
        {3, 0, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        PillowImage canvas(3, 3, {0, 0, 0});
        Renderer::layTile(canvas, tile, alpha, c.x, c.y);
        std::vector<std::uint8_t> reds;
        for (std::int64_t y = 0; y < 3; ++y)
            for (std::int64_t x = 0; x < 3; ++x) {
                reds.push_back(canvas(x, y, 0));
                EXPECT_EQ(canvas(x, y, 1), canvas(x, y, 0));
            }
        EXPECT_EQ(reds, c.expected) << c.x << "," << c.y;
    }
}

TEST(BlendCoverage, UsesTheRoundedEightBitBlend)
{
    const struct { std::uint8_t canvas, colour, coverage, expected; } cases[] = {
        {0, 255, 128, 128}, {255, 0, 128, 127}, {100, 200, 255, 200}, {100, 200, 0, 100}, {10, 250, 1, 11},
    };
    for (const auto& c : cases) {
        PillowImage canvas(1, 1, {c.canvas, c.canvas, c.canvas});
        Renderer::blendCoverage(canvas, gray(1, 1, {c.coverage}), 0, 0, {c.colour, 0, c.colour});
        EXPECT_EQ(canvas(0, 0, 0), c.expected) << int(c.canvas) << " " << int(c.colour) << " " << int(c.coverage);
        EXPECT_EQ(canvas(0, 0, 2), c.expected);
    }
}

}  // namespace
}  // namespace rirazovar
