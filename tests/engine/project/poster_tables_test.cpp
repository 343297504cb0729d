#include <string>

#include <gtest/gtest.h>

#include "engine/project/poster_tables.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;

using Engine::Size;
using Engine::SizeF;

TEST(PosterTables, PaperRowsAreExactAndCaseSensitive)
{
    EXPECT_EQ(Engine::paper("A0"), (Size{1189, 841}));
    EXPECT_EQ(Engine::paper("US24x36"), (Size{914, 610}));
    for (const char* unknown : {"A1", "a2", " A2", "A2 ", ""})
        EXPECT_EQ(Engine::paper(unknown), std::nullopt) << '"' << unknown << '"';
    for (const auto& row : Engine::papers)
        EXPECT_GT(row.width, row.height) << row.name;  // landscape rows, long side first
}

TEST(PosterTables, ASeriesIsExactlyA0A2A3)
{
    for (const auto& row : Engine::papers)
        EXPECT_EQ(Engine::isASeries(row.name), row.name == "A0" || row.name == "A2" || row.name == "A3") << row.name;
    EXPECT_FALSE(Engine::isASeries("A1"));
    EXPECT_FALSE(Engine::isASeries("a2"));
}

TEST(PosterTables, MillimetresComeFromInchesForInchPapers)
{
    const struct {
        const char* paper;
        bool portrait;
        SizeF expected;
    } cases[] = {
        {"US18x24", false, {609.6, 457.2}}, {"US18x24", true, {457.2, 609.6}}, {"US24x36", false, {914.4, 609.6}},
        {"A2", true, {420, 594}},           {"A2", false, {594, 420}},         {"50x70", true, {500, 700}},
    };
    for (const auto& c : cases) {
        const auto size = Engine::paperMillimetres(c.paper, c.portrait);
        ASSERT_TRUE(size) << c.paper;
        EXPECT_DOUBLE_EQ(size->width, c.expected.width) << c.paper << " portrait " << c.portrait;
        EXPECT_DOUBLE_EQ(size->height, c.expected.height) << c.paper << " portrait " << c.portrait;
    }
    EXPECT_EQ(Engine::paperMillimetres("A1", false), std::nullopt);
}

TEST(PosterTables, CentimetresTurnOnlyForTheASeries)
{
    const struct {
        const char* paper;
        bool portrait;
        Size expected;
    } cases[] = {
        {"70x100", false, {70, 100}}, {"70x100", true, {70, 100}}, {"50x70", true, {50, 70}},
        {"US24x36", false, {61, 91}}, {"US24x36", true, {61, 91}}, {"US11x17", false, {28, 43}},
        {"A2", true, {42, 59}},       {"A2", false, {59, 42}},     {"A0", true, {84, 119}},
        {"A3", true, {30, 42}},       {"A3", false, {42, 30}},  // 29.7 rounds up
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::paperCentimetres(c.paper, c.portrait), c.expected) << c.paper << " portrait " << c.portrait;
    EXPECT_EQ(Engine::paperCentimetres("A1", false), std::nullopt);
}

TEST(PosterTables, Labels)
{
    const struct {
        const char* paper;
        const char* label;
    } paperLabels[] = {
        {"50x70", "50 × 70 cm"}, {"70x100", "70 × 100 cm"}, {"US24x36", "24 × 36 in"}, {"US18x24", "18 × 24 in"},
        {"US11x17", "11 × 17 in"}, {"A3", "A3"},             {"a3 ", "a3 "},           {"", ""},
    };
    for (const auto& c : paperLabels)
        EXPECT_EQ(Engine::paperLabel(c.paper), c.label) << c.paper;

    EXPECT_EQ(Engine::centimetreLabel("US24x36", false), "61 × 91 cm");
    EXPECT_EQ(Engine::centimetreLabel("A2", true), "42 × 59 cm");
    EXPECT_EQ(Engine::centimetreLabel("A1", true), std::nullopt);
}

TEST(PosterTables, PreviewCanvas)
{
    const struct {
        const char* paper;
        bool portrait;
        Size expected;
    } cases[] = {
        {"A0", false, {2400, 1697}},      {"A2", false, {2400, 1697}},      {"A3", true, {1697, 2400}},
        {"70x100", false, {2400, 1680}},  {"50x70", false, {2400, 1714}},   {"US24x36", false, {2400, 1600}},
        {"US18x24", false, {2400, 1800}}, {"US11x17", false, {2400, 1553}}, {"US11x17", true, {1553, 2400}},
        {"B5", false, {2400, 1697}},      {"B5", true, {1697, 2400}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::canvas(c.paper, c.portrait), c.expected) << c.paper << " portrait " << c.portrait;
    EXPECT_EQ(Engine::canvas(), (Size{2400, 1697}));
}

TEST(PosterTables, PrintPixelsAt300ppi)
{
    const struct {
        const char* paper;
        bool portrait;
        Size expected;
    } cases[] = {
        {"A2", false, {7016, 4961}},  {"A2", true, {4961, 7016}},        {"A0", false, {14043, 9933}},
        {"50x70", false, {8268, 5906}}, {"US24x36", false, {10800, 7200}}, {"US11x17", false, {5100, 3300}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::paperPixels(c.paper, 300, c.portrait), c.expected) << c.paper << " portrait " << c.portrait;
}

TEST(PosterTables, PrintPixelsRoundTiesToEven)
{
    // 25.4 mm is one inch: at 0.5 and 2.5 ppi a 1-inch side is exactly half a pixel off a whole number.
    // US11x17 is 17 × 11 in, so 0.5 ppi gives 8.5 × 5.5 and 2.5 ppi 42.5 × 27.5.
    EXPECT_EQ(Engine::paperPixels("US11x17", 0.5, false), (Size{8, 6}));
    EXPECT_EQ(Engine::paperPixels("US11x17", 2.5, false), (Size{42, 28}));
}

TEST(PosterTables, PrintPixelsOfAnUnknownPaperThrow)
{
    EXPECT_EQ(engineErrorOf([] { (void)Engine::paperPixels("A1", 300, false); }), "Choose a supported paper size.");
    EXPECT_EQ(engineErrorOf([] { (void)Engine::paperPixels("us24x36", 300, false); }), "Choose a supported paper size.");
}

TEST(PosterTables, TileCountOfEveryPaperAndDensity)
{
    const struct {
        const char* paper;
        std::int64_t spacious, balanced, detailed;
    } cases[] = {
        {"A0", 640, 960, 1440},     {"70x100", 440, 680, 1020}, {"50x70", 220, 340, 500},  {"A2", 160, 240, 360},
        {"A3", 80, 120, 180},       {"US24x36", 360, 540, 800}, {"US18x24", 180, 260, 400}, {"US11x17", 80, 120, 180},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Engine::targetForDensity(c.paper, "spacious"), c.spacious) << c.paper;
        EXPECT_EQ(Engine::targetForDensity(c.paper, "balanced"), c.balanced) << c.paper;
        EXPECT_EQ(Engine::targetForDensity(c.paper, "detailed"), c.detailed) << c.paper;
    }
}

TEST(PosterTables, TileCountOfAnUnknownPaperOrDensityThrows)
{
    const struct {
        const char* paper;
        const char* density;
    } cases[] = {{"A1", "balanced"}, {"A2", "dense"}, {"A2", "Balanced"}, {"", ""}};
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)Engine::targetForDensity(c.paper, c.density); }),
                  "Choose a supported paper format and photo density.")
            << c.paper << " " << c.density;
}

TEST(PosterTables, OccasionBands)
{
    const struct {
        std::int64_t characters;
        const char* paper;
        bool portrait;
        Engine::Band expected;
    } cases[] = {
        {2, "A2", false, {2160, 235, 1120}}, {2, "50x70", false, {2160, 237, 1131}},
        {2, "A2", true, {1527, 332, 1584}},  {5, "A0", false, {2280, 235, 1120}},
        {1, "B5", false, {2160, 235, 1120}}, {3, "US24x36", false, {2280, 222, 1056}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::band(c.characters, c.paper, c.portrait), c.expected)
            << c.characters << " on " << c.paper << " portrait " << c.portrait;
}

TEST(PosterTables, PalettesAreLowerCaseHex)
{
    ASSERT_EQ(Engine::palettes().size(), 3u);
    EXPECT_EQ(Engine::palettes().at("midnight"), (Engine::Palette{"#202b29", "#f4ead7", "#46524a", "#c8b891"}));
    for (const auto& [name, palette] : Engine::palettes())
        for (const std::string& colour : {palette.bg, palette.ink, palette.shape, palette.accent}) {
            ASSERT_EQ(colour.size(), 7u) << name;
            EXPECT_EQ(colour[0], '#') << name;
            EXPECT_EQ(colour.find_first_not_of("0123456789abcdef", 1), std::string::npos) << name << " " << colour;
        }
}

}  // namespace
}  // namespace rirazovar
