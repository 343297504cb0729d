#include "engine/composition/shaped_line.h"

#include <gtest/gtest.h>

#include "engine/project/text_style.h"
#include "tests/support/assets.h"

namespace rirazovar {
namespace {

Font font(const char* file, double size) { return Font::load(testing::assetsFolder() / "fonts" / file, size); }

TEST(ShapedLine, KeepsLigaturesOnlyWhenUntracked)
{
    for (const char* file : {"PlayfairDisplay-Italic-Variable.ttf", "Fraunces-Latin.woff2"}) {
        const ShapedLine plain("fi", font(file, 60), 0);
        const ShapedLine tracked("fi", font(file, 60), 3);
        EXPECT_EQ(plain.glyphs.size(), 1u) << file << ": the f-i ligature";
        EXPECT_EQ(tracked.glyphs.size(), 2u) << file;
    }
}

TEST(ShapedLine, SpreadsGlyphsByTheTracking)
{
    const auto inter = font("Inter-Variable.ttf", 40);
    const ShapedLine plain("AVATAR", inter, 0);
    const ShapedLine tracked("AVATAR", inter, 2.5);
    ASSERT_EQ(plain.glyphs, tracked.glyphs);
    for (std::size_t i = 0; i < plain.glyphs.size(); ++i)
        EXPECT_DOUBLE_EQ(tracked.positions[i].x, plain.positions[i].x + 2.5 * static_cast<double>(i)) << i;
    EXPECT_DOUBLE_EQ(tracked.width, plain.width + 2.5 * 5);
    ASSERT_TRUE(plain.ink && tracked.ink);
    EXPECT_DOUBLE_EQ(tracked.ink->maxX, plain.ink->maxX + 12.5);
    EXPECT_GT(plain.ink->maxY, 20);  // capitals of a 40 px font stand about 29 px high
    EXPECT_LT(plain.ink->maxY, 40);
}

TEST(ShapedLine, HasNoInkWithoutVisibleGlyphs)
{
    const auto inter = font("Inter-Variable.ttf", 40);
    const struct { const char* text; std::size_t glyphs; } cases[] = {{"", 0}, {"   ", 3}};
    for (const auto& c : cases) {
        const ShapedLine line(c.text, inter, 4);
        EXPECT_EQ(line.glyphs.size(), c.glyphs) << '"' << c.text << '"';
        EXPECT_FALSE(line.ink) << '"' << c.text << '"';
    }
    EXPECT_EQ(ShapedLine("", inter, 4).width, 0);
}

}  // namespace
}  // namespace rirazovar
