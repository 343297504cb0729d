#include "engine/composition/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/unicode_text.h"
#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using testing::assetsFolder;
using Role = Renderer::PlacedLine::Role;

// A one-column mask whose rows hold the values.
PillowImage column(std::vector<std::uint8_t> values)
{
    const auto height = static_cast<std::int64_t>(values.size());
    return PillowImage(1, height, 1, std::move(values));
}

TEST(LetteringBand, SpansTheRowsOfHalfCoverageOrMore)
{
    using Band = std::optional<std::pair<double, double>>;
    const struct { std::vector<std::uint8_t> rows; Band band; } cases[] = {
        {{0, 127, 128, 0, 255, 3}, std::pair{2.0, 5.0}},
        {{255}, std::pair{0.0, 1.0}},
        {{0, 127, 127}, std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Renderer::letteringBand(column(c.rows)), c.band) << c.rows.size();
}

TEST(LetteringBand, FallsBackToTheReferenceRowsScaledToTheOutput)
{
    std::vector<std::uint8_t> rows(100, 0);
    const struct { std::optional<PillowImage> mask; std::int64_t height; std::pair<double, double> band; } cases[] = {
        {std::nullopt, 1697, {235, 1355}},
        {std::nullopt, 3394, {470, 2710}},
        {column(rows), 200, {470, 2710}},  // no row qualifies: rows 235 and 1355, times 200 / 100
        {column({0, 200, 200, 0}), 8, {2, 6}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Renderer::letteringBandOf(c.mask, c.height), c.band) << c.height;
}

const TextStyle& style(const char* id)
{
    for (const auto& preset : TextStyle::all())
        if (preset.id == id)
            return preset;
    throw std::invalid_argument(id);
}

JSON posterText(const char* title, const char* caption, const char* years)
{
    return JSON::object({{"title", title}, {"caption", caption}, {"years", years}});
}

TEST(PlaceLines, SetsEachLineAtItsGapFromTheBand)
{
    // On a 4800-wide poster every reference measure doubles.
    const auto& classic = style("classic");
    const double s = 2.0, top = 1000, bottom = 2400;
    const double c = bottom + s * classic.caption.gap;
    const struct { JSON text; std::vector<std::pair<Role, double>> lines; } cases[] = {
        {posterText("Anna", "Forty years", "1985 - 2025"),
         {{Role::name, top - s * classic.name.gap}, {Role::caption, c}, {Role::small, c + s * classic.small.gap}}},
        {posterText("Anna", "", "1985 - 2025"), {{Role::name, top - s * classic.name.gap}, {Role::small, c}}},
        {posterText("", "Forty years", ""), {{Role::caption, c}}},
        {JSON::object({{"title", 40}, {"years", "1985"}}), {{Role::small, c}}},
        {posterText("", "", ""), {}},
    };
    for (const auto& c : cases) {
        const auto placed = Renderer::placeLines(c.text, classic, top, bottom, 4800, 3394, assetsFolder());
        std::vector<std::pair<Role, double>> lines;
        for (const auto& line : placed)
            lines.emplace_back(line.role, line.baseline);
        EXPECT_EQ(lines, c.lines) << c.text.pythonCanonicalText();
    }
}

TEST(PlaceLines, SizesTheNameByTheNameScaleInCapitals)
{
    auto modern = style("modern");
    modern.nameScale = 1.5;
    const auto placed = Renderer::placeLines(posterText("anna", "", ""), modern, 800, 1200, 2400, 1697, assetsFolder());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].line.font.size(), modern.name.size * 1.5);
    const ShapedLine expected(UnicodeText::uppercased("anna"), placed[0].line.font,
                              modern.name.size * 1.5 * modern.name.tracking);
    EXPECT_EQ(placed[0].line.glyphs, expected.glyphs);
    EXPECT_DOUBLE_EQ(placed[0].line.width, expected.width);
}

TEST(PlaceLines, KeepsTheInkInsideTheMarginsTheBottomWinning)
{
    const auto& classic = style("classic");
    const double m = 0.04 * 1697;
    // A band at the very top pushes the name down to the margin; one at the bottom pushes the
    // caption up.
    auto placed = Renderer::placeLines(posterText("Anna", "", ""), classic, 10, 1200, 2400, 1697, assetsFolder());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].baseline, m + placed[0].line.ink->maxY);
    placed = Renderer::placeLines(posterText("", "Forty", ""), classic, 100, 1690, 2400, 1697, assetsFolder());
    ASSERT_EQ(placed.size(), 1u);
    EXPECT_DOUBLE_EQ(placed[0].baseline, 1697 - m + placed[0].line.ink->minY);
}

TEST(PlaceLines, FitsALongLineDownToItsMinimumSize)
{
    const auto& classic = style("classic");
    const auto limit = classic.caption.maxWidth * 2400;
    const auto minimum = classic.caption.size * classic.caption.minimumScale;
    const struct { std::string caption; bool fits; } cases[] = {
        {"Forty years of sunshine and rain, of long summers by the sea, of friends and of songs", true},
        {std::string(200, 'W'), false},
    };
    for (const auto& c : cases) {
        const auto placed = Renderer::placeLines(posterText("", c.caption.c_str(), ""), classic, 400, 1200, 2400, 1697,
                                                 assetsFolder());
        ASSERT_EQ(placed.size(), 1u);
        const auto& line = placed[0].line;
        if (c.fits) {
            EXPECT_LE(line.width, limit);
            EXPECT_GT(line.width, 0.95 * limit) << "made only as small as needed";
        } else {
            EXPECT_GT(line.width, limit) << "stays wider at its minimum size";
            EXPECT_GE(line.font.size(), 0.99 * minimum);
            EXPECT_LE(line.font.size(), minimum);
        }
    }
}

TEST(PlaceLines, FailsForAFaceThatCannotBeLoaded)
{
    auto broken = style("classic");
    broken.caption.face.file = "Missing.ttf";
    EXPECT_EQ(testing::engineErrorOf([&] {
                  (void)Renderer::placeLines(posterText("", "Forty", ""), broken, 400, 1200, 2400, 1697, assetsFolder());
              }),
              "Font not found: Missing.ttf");
    EXPECT_EQ(testing::engineErrorOf([&] {
                  (void)Renderer::placeLines(posterText("Anna", "", ""), broken, 400, 1200, 2400, 1697, assetsFolder());
              }),
              "(no error)")
        << "a line without text loads no font";
}

// The rows and columns holding a colour other than the background.
struct Ink {
    std::int64_t top = -1, bottom = -1, left = -1, right = -1;
};

Ink inkOf(const PillowImage& canvas, std::int64_t fromRow, std::int64_t toRow)
{
    Ink ink;
    for (std::int64_t y = fromRow; y < toRow; ++y)
        for (std::int64_t x = 0; x < canvas.width(); ++x)
            if (canvas(x, y, 0) != 255) {
                if (ink.top < 0)
                    ink.top = y;
                ink.bottom = y + 1;
                ink.left = ink.left < 0 ? x : std::min(ink.left, x);
                ink.right = std::max(ink.right, x + 1);
            }
    return ink;
}

TEST(DrawPlacedLine, DrawsTheInkCentredOnItsBaselineInTheColour)
{
    const auto& classic = style("classic");
    const auto placed = Renderer::placeLines(posterText("Anna", "", ""), classic, 800, 1200, 2400, 1697, assetsFolder());
    ASSERT_EQ(placed.size(), 1u);
    PillowImage canvas(2400, 1697, {255, 255, 255});
    Renderer::drawPlacedLine(canvas, placed[0], {10, 20, 30});
    const auto& line = placed[0].line;
    const auto ink = inkOf(canvas, 0, 1697);
    const double left = 1200 - line.width / 2;
    EXPECT_NEAR(ink.top, placed[0].baseline - line.ink->maxY, 1.0);
    EXPECT_NEAR(ink.bottom, placed[0].baseline - line.ink->minY, 1.0);
    EXPECT_NEAR(ink.left, left + line.ink->minX, 1.0);
    EXPECT_NEAR(ink.right, left + line.ink->maxX, 1.0);
    bool solid = false;
    for (std::int64_t x = ink.left; x < ink.right && !solid; ++x)
        for (std::int64_t y = ink.top; y < ink.bottom && !solid; ++y)
            solid = canvas(x, y, 0) == 10 && canvas(x, y, 1) == 20 && canvas(x, y, 2) == 30;
    EXPECT_TRUE(solid) << "full coverage shows the colour itself";
}

TEST(TypographyLettering, SetsTheThreeLinesAtTheirReferenceRows)
{
    const auto fonts = Layout::fonts("studio", assetsFolder());
    const auto expectedTop = [](const std::filesystem::path& file, std::int64_t size, std::string_view text, double row) {
        const Layout::TextLine line(text, Layout::font(file, size));
        const auto face = line.font.face();
        return row + std::ceil(static_cast<double>(face->ascender) * static_cast<double>(size) /
                               static_cast<double>(face->units_per_EM)) -
               static_cast<double>(line.yMax);
    };
    PillowImage canvas(2400, 1697, {255, 255, 255});
    Renderer::drawTypographyLettering(canvas, 1, 1, posterText("Anna", "Forty years", "1985"), fonts,
                                      {"#ffffff", "#000000", "#ffffff", "#c80000"});
    const auto title = inkOf(canvas, 0, 400);
    const auto caption = inkOf(canvas, 1400, 1530);
    const auto years = inkOf(canvas, 1530, 1697);
    EXPECT_NEAR(title.top, expectedTop(fonts.name, 46, "ANNA", 87), 1);
    EXPECT_NEAR(caption.top, expectedTop(fonts.caption, 49, "Forty years", 1454), 1);
    EXPECT_NEAR(years.top, expectedTop(fonts.small, 21, "1985", 1546), 1);
    for (const auto& ink : {title, caption, years})
        EXPECT_NEAR(ink.left + ink.right, 2400, 6) << "centred";
    EXPECT_EQ(canvas((years.left + years.right) / 2, (years.top + years.bottom) / 2, 2) ,
              canvas((years.left + years.right) / 2, (years.top + years.bottom) / 2, 1))
        << "years are drawn in the accent (red only)";
}

TEST(TypographyLettering, ShrinksAWideCaptionNeverBelowTwentyPoints)
{
    const auto fonts = Layout::fonts("studio", assetsFolder());
    const struct { std::string caption; std::int64_t size; } cases[] = {
        {std::string(60, 'm'), 0},
        {std::string(400, 'm'), 20},
    };
    for (const auto& c : cases) {
        const Layout::TextLine wide(c.caption, Layout::font(fonts.caption, 49));
        const auto size = c.size ? c.size
                                 : static_cast<std::int64_t>(std::floor(49.0 * 2400 * 0.9 / static_cast<double>(wide.advance)));
        const Layout::TextLine fitted(c.caption, Layout::font(fonts.caption, size));
        PillowImage canvas(2400, 1697, {255, 255, 255});
        Renderer::drawTypographyLettering(canvas, 1, 1, posterText("", c.caption.c_str(), ""), fonts, {});
        const auto ink = inkOf(canvas, 0, 1697);
        EXPECT_NEAR(ink.bottom - ink.top, fitted.yMax - fitted.yMin, 2) << c.caption.size();
        // The fitted caption fills 90 % of the width; the smallest one still overhangs both sides.
        EXPECT_NEAR(ink.right - ink.left, c.size ? 2400 : fitted.xMax - fitted.xMin, 4) << c.caption.size();
    }
}

TEST(TypographyLettering, LoadsNoFontForEmptyTexts)
{
    const Layout::Fonts missing{"/none/a.ttf", "/none/b.ttf", "/none/c.ttf", "/none/d.ttf"};
    PillowImage canvas(240, 170, {255, 255, 255});
    EXPECT_EQ(testing::engineErrorOf([&] {
                  Renderer::drawTypographyLettering(canvas, 0.1, 0.1, posterText("", "", ""), missing, {});
              }),
              "(no error)");
    EXPECT_EQ(canvas, PillowImage(240, 170, {255, 255, 255}));
    EXPECT_EQ(testing::engineErrorOf([&] {
                  Renderer::drawTypographyLettering(canvas, 0.1, 0.1, posterText("", "", "1985"), missing, {});
              }),
              "Font not found: d.ttf");
}

}  // namespace
}  // namespace rirazovar
