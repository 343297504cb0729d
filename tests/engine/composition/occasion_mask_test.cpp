#include "engine/composition/occasion_mask.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/composition/grid.h"
#include "engine/composition/layout_fonts.h"
#include "engine/composition/text_line.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"
#include "engine/project/shapes.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::assetsFolder;
using testing::engineErrorOf;

std::int64_t whiteArea(const PillowImage& mask)
{
    std::int64_t sum = 0;
    for (const auto value : mask.pixels())
        sum += value;
    return sum / 255;
}

// Where the glyph image of a text occasion lands: its size before fitting comes from the line's
// extents at 1500 pixels, its fitted size from the thumbnail rule.
struct Placement {
    std::int64_t left, top, width, height;
};

Placement expectedPlacement(const std::string& text, const char* paper, bool portrait)
{
    const auto band = Engine::band(Layout::scalarCount(text), paper, portrait);
    std::int64_t width = 0, height = 0;
    if (const auto shape = Shapes::shape(text)) {
        height = 1500;
        width = std::llround(shape->aspect * 1500);
    } else {
        const Layout::TextLine line(text, Layout::font(Layout::fonts("studio", assetsFolder()).numeral, 1500));
        width = line.xMax - line.xMin;
        height = line.yMax - line.yMin;
    }
    const PillowImage image(width, height, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(width * height)));
    if (const auto fitted = image.thumbnailSize(band.width, band.height)) {
        // Shrunk until it meets the band on one axis; a smaller image keeps its size.
        EXPECT_TRUE(fitted->width == band.width || fitted->height == band.height);
        width = fitted->width;
        height = fitted->height;
    }
    const auto canvas = Engine::canvas(paper, portrait);
    return {(canvas.width - width) / 2, static_cast<std::int64_t>(std::nearbyint(static_cast<double>(band.top) + static_cast<double>(band.height - height) * 0.5)), width, height};
}

TEST(OccasionMask, FillsTheBandCentred)
{
    const struct { const char* text; const char* paper; bool portrait; double minShare, maxShare; } cases[] = {
        {"40", "A2", false, 0.5, 0.8},   {"40", "A2", true, 0.5, 0.8},     {"40", "A3", false, 0.5, 0.8},
        {"40", "A3", true, 0.5, 0.8},    {"LOVE", "A2", false, 0.5, 0.8},  {"LOVE", "A2", true, 0.5, 0.8},
        {"LOVE", "A3", false, 0.5, 0.8}, {"LOVE", "A3", true, 0.5, 0.8},   {"\u2665", "A2", false, 0.6, 0.85},
        {"\u2665", "A3", true, 0.6, 0.85}, {"40", "50x70", true, 0.5, 0.8},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " " + c.paper + (c.portrait ? " portrait" : " landscape"));
        const auto mask = Layout::mask(c.text, "studio", assetsFolder(), 1.0, std::nullopt, c.paper, c.portrait);
        const auto canvas = Engine::canvas(c.paper, c.portrait);
        ASSERT_EQ(mask.width(), canvas.width);
        ASSERT_EQ(mask.height(), canvas.height);
        ASSERT_EQ(mask.bands(), 1);
        const auto band = Engine::band(Layout::scalarCount(c.text), c.paper, c.portrait);
        const auto image = expectedPlacement(c.text, c.paper, c.portrait);
        EXPECT_LE(image.width, band.width);
        EXPECT_LE(image.height, band.height);
        // The ink lies in the image; it spans the image's height (the image is the ink's height).
        const Layout::Coverage coverage(mask);
        ASSERT_TRUE(coverage.box);
        const auto& box = *coverage.box;
        EXPECT_GE(box.minX, image.left);
        EXPECT_LT(box.maxX, image.left + image.width);
        EXPECT_NEAR(box.minY, image.top, 2);
        EXPECT_NEAR(box.maxY, image.top + image.height - 1, 2);
        const auto boxWidth = box.maxX - box.minX + 1, boxHeight = box.maxY - box.minY + 1;
        EXPECT_GT(boxWidth, image.width * 8 / 10);
        // Nothing outside the image.
        EXPECT_EQ(coverage.sum(image.left, image.top, std::max(image.width, image.height)) / 255, whiteArea(mask));
        const auto share = static_cast<double>(whiteArea(mask)) / static_cast<double>(boxWidth * boxHeight);
        EXPECT_GT(share, c.minShare);
        EXPECT_LT(share, c.maxShare);
    }
}

TEST(OccasionMask, HeartKeepsItsAspect)
{
    const auto mask = Layout::mask("\u2665", "no such typography", assetsFolder(), 1.0, std::nullopt, "A2", false);
    const Layout::Coverage coverage(mask);
    ASSERT_TRUE(coverage.box);
    const auto& box = *coverage.box;
    const auto shape = Shapes::shape("\u2665");
    ASSERT_TRUE(shape);
    EXPECT_NEAR(static_cast<double>(box.maxX - box.minX + 1) / static_cast<double>(box.maxY - box.minY + 1),
                shape->aspect, 0.02);
}

TEST(OccasionMask, LegacyUsesTheAssetsWithoutTheSystemFonts)
{
    EXPECT_EQ(Layout::fonts("legacy", assetsFolder()), Layout::fonts("studio", assetsFolder()));
    EXPECT_EQ(Layout::fonts("studio", "/assets").numeral, std::filesystem::path("/assets/fonts/ArchivoBlack-Regular.ttf"));
    EXPECT_EQ(Layout::fonts("studio", "/assets").caption,
              std::filesystem::path("/assets/fonts/PlayfairDisplay-Italic-Variable.ttf"));
    EXPECT_EQ(Layout::mask("40", "legacy", assetsFolder(), 1.0, std::nullopt, "A2", false),
              Layout::mask("40", "studio", assetsFolder(), 1.0, std::nullopt, "A2", false));
}

TEST(OccasionMask, Failures)
{
    testing::TemporaryFolder empty;
    const struct { const char* text; const char* typography; std::filesystem::path assets; const char* message; } cases[] = {
        {"40", "fancy", assetsFolder(), "Unknown typography preset: 'fancy'."},
        {"12345", "studio", assetsFolder(),
         "Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA."},
        {"40", "studio", empty.path(), "Font not found: ArchivoBlack-Regular.ttf"},
        {"\u2665", "fancy", empty.path(), "(no error)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)Layout::mask(c.text, c.typography, c.assets, 1.0, std::nullopt, "A2", false); }),
                  c.message)
            << c.text << " " << c.typography;
}

TEST(OccasionMask, TextLineKeepsOneGlyphPerScalar)
{
    const auto font = Layout::font(Layout::fonts("studio", assetsFolder()).numeral, 100);
    const Layout::TextLine line("4😀0", font);
    ASSERT_EQ(line.glyphs.size(), 3u);
    EXPECT_EQ(line.glyphs[1], 0u);  // the font lacks the emoji: its missing glyph stands in
    EXPECT_EQ(line.pen.front(), 0);
    EXPECT_LE(line.xMin, 0);
    EXPECT_LE(line.yMin, 0);
    EXPECT_GE(line.xMax, line.advance);
    EXPECT_GT(line.yMax, 50);  // digits stand about three quarters of the size high
    const Layout::TextLine blank(" ", font);
    EXPECT_EQ(blank.yMax - blank.yMin, 0);
    EXPECT_GT(blank.advance, 0);
}

TEST(OccasionMask, BandRowCountsScalarsNotBytes)
{
    // Five scalars in more than five bytes (and more than five UTF-16 units) use the five-letter band.
    EXPECT_EQ(Layout::scalarCount("ÄÖÜßé"), 5);
    EXPECT_EQ(Layout::scalarCount("𝔸𝔹"), 2);
    const auto mask = Layout::mask("ÉTÉ", "studio", assetsFolder(), 1.0, std::nullopt, "A2", false);
    const Layout::Coverage coverage(mask);
    ASSERT_TRUE(coverage.box);
    EXPECT_LE(coverage.box->maxX - coverage.box->minX + 1, Engine::band(3, "A2", false).width);
}

TEST(OccasionMask, ExplicitCanvasScalesThePreview)
{
    const auto preview = Layout::mask("7", "studio", assetsFolder(), 1.0, std::nullopt, "A3", false);
    const auto large = Layout::mask("7", "studio", assetsFolder(), 2.0, Engine::Size{4800, 3394}, "A3", false);
    ASSERT_EQ(large.width(), 4800);
    const Layout::Coverage small(preview), big(large);
    ASSERT_TRUE(small.box && big.box);
    EXPECT_NEAR(big.box->minX, 2 * small.box->minX, 4);
    EXPECT_NEAR(big.box->maxY, 2 * small.box->maxY, 4);
    EXPECT_NEAR(static_cast<double>(whiteArea(large)) / static_cast<double>(whiteArea(preview)), 4.0, 0.05);
}

TEST(OccasionMask, VanishingScaleGivesABlackMask)
{
    const auto mask = Layout::mask("\u2665", "studio", assetsFolder(), 0.0001, Engine::Size{30, 20}, "A2", false);
    ASSERT_EQ(mask.width(), 30);
    EXPECT_EQ(whiteArea(mask), 0);
    // A band below one pixel leaves no room for a text either.
    EXPECT_EQ(whiteArea(Layout::mask("40", "studio", assetsFolder(), 0.0001, Engine::Size{30, 20}, "A2", false)), 0);
}

TEST(OccasionMask, WideGlyphIsCentredAndClippedOnANarrowCanvas)
{
    const auto mask = Layout::mask("LOVE", "studio", assetsFolder(), 1.0, Engine::Size{400, 1697}, "A2", false);
    ASSERT_EQ(mask.width(), 400);
    const Layout::Coverage coverage(mask);
    ASSERT_TRUE(coverage.box);
    // The word is far wider than the canvas: ink reaches both edges.
    EXPECT_LE(coverage.box->minX, 2);
    EXPECT_GE(coverage.box->maxX, 397);
}

}  // namespace
}  // namespace rirazovar
