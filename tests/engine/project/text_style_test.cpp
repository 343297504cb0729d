#include "engine/project/text_style.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <set>

#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;

TEST(TextStyle, PresetsInTableOrderWithTheirLines)
{
    ASSERT_EQ(TextStyle::all().size(), TextStyle::ids().size());
    for (std::size_t i = 0; i < TextStyle::all().size(); ++i) {
        const auto& style = TextStyle::all()[i];
        EXPECT_EQ(style.id, TextStyle::ids()[i]);
        EXPECT_EQ(style.name.maxWidth, 0.84) << style.id;
        EXPECT_EQ(style.caption.maxWidth, 0.86) << style.id;
        EXPECT_EQ(style.small.maxWidth, 0.8) << style.id;
        EXPECT_EQ(style.caption.gap, 127) << style.id;
        EXPECT_EQ(style.small.gap, 86) << style.id;
        EXPECT_EQ(style.small.face.file, "Inter-Variable.ttf") << style.id;
        EXPECT_EQ(style.small.face.opticalSize, 14.0) << style.id;
        EXPECT_EQ(style.nameScale, 1.0) << style.id;
        EXPECT_FALSE(style.keepsClearance) << style.id;
    }
    const struct { const char* id; bool quiet; const char* nameFile; double nameSize; } cases[] = {
        {"modern", false, "Inter-Variable.ttf", 70},     {"classic", true, "Fraunces-Latin.woff2", 104},
        {"quiet", true, "Inter-Variable.ttf", 60},       {"festive", false, "ArchivoBlack-Regular.ttf", 66},
        {"light", true, "Inter-Variable.ttf", 60},       {"editorial", false, "Fraunces-Italic-Latin.woff2", 100},
    };
    for (const auto& c : cases) {
        const auto style = TextStyle::named(c.id);
        ASSERT_TRUE(style) << c.id;
        EXPECT_EQ(style->quiet, c.quiet) << c.id;
        EXPECT_EQ(style->name.face.file, c.nameFile) << c.id;
        EXPECT_EQ(style->name.size, c.nameSize) << c.id;
    }
    const auto festive = TextStyle::named("festive");
    EXPECT_EQ(festive->name.face.weight, std::nullopt);
    EXPECT_EQ(festive->name.face.opticalSize, std::nullopt);
}

TEST(TextStyle, NamedLooksUpExactIds)
{
    EXPECT_EQ(TextStyle::named(std::nullopt), std::nullopt);
    EXPECT_EQ(engineErrorOf([] { (void)TextStyle::named("Classic"); }), "Unknown typography preset: 'Classic'.");
    EXPECT_EQ(CaptionStyle::named(std::nullopt), std::nullopt);
    EXPECT_EQ(CaptionStyle::named("plain")->line.face.opticalSize, 24.0);
    EXPECT_EQ(engineErrorOf([] { (void)CaptionStyle::named("bold"); }), "Unknown caption style: 'bold'.");
}

TEST(TextStyle, SettingsReaders)
{
    const struct { const char* settings; std::optional<double> scale; std::optional<std::string> style, caption; } cases[] = {
        {R"({"text_scale": 1.25, "text_style": "modern", "caption_style": "plain"})", 1.25, "modern", "plain"},
        {R"({"text_scale": 1.7, "text_style": "Modern", "caption_style": 3})", {}, {}, {}},
        {R"({"text_scale": 0.5})", {}, {}, {}},
        {R"({"text_scale": 0.6, "text_scale": 1.6})", 1.6, {}, {}},
        {R"({"text_scale": "1.2"})", {}, {}, {}},
        {R"([1.2])", {}, {}, {}},
    };
    for (const auto& c : cases) {
        const auto settings = JSON::parse(c.settings);
        EXPECT_EQ(TextStyle::scale(settings), c.scale) << c.settings;
        EXPECT_EQ(TextStyle::idOf(settings), c.style) << c.settings;
        EXPECT_EQ(CaptionStyle::idOf(settings), c.caption) << c.settings;
    }
    EXPECT_EQ(TextStyle::scale(std::nullopt), std::nullopt);
}

TEST(CaptionStyle, DefaultSuitsTheLetteringStyle)
{
    const struct { std::optional<std::string> style; const char* caption; } cases[] = {
        {"classic", "serif-italic"}, {"quiet", "serif-italic"}, {"editorial", "serif-italic"},
        {"festive", "italic"},       {"modern", "italic"},      {std::nullopt, "italic"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CaptionStyle::defaultID(c.style), c.caption) << c.style.value_or("(none)");
}

TEST(TextStyle, NameScaleIsHeldInRangeAndKeepsClearance)
{
    const auto modern = *TextStyle::named("modern");
    const struct { std::optional<double> factor; double scale; bool keeps; } cases[] = {
        {2.0, 1.6, true}, {0.6, 0.6, true}, {0.1, 0.6, true}, {1.1, 1.1, true},
        {std::nan(""), 0.6, true}, {std::nullopt, 1.0, false},
    };
    for (const auto& c : cases) {
        const auto scaled = modern.withNameScale(c.factor);
        EXPECT_EQ(scaled.nameScale, c.scale) << c.factor.value_or(-1);
        EXPECT_EQ(scaled.keepsClearance, c.keeps) << c.factor.value_or(-1);
        EXPECT_EQ(scaled.name, modern.name);
    }
}

TEST(TextStyle, CaptionReplacementKeepsTheRest)
{
    const auto modern = *TextStyle::named("modern");
    const auto capitals = modern.withCaptionStyle("capitals");
    EXPECT_TRUE(capitals.caption.upper);
    EXPECT_EQ(capitals.caption.size, 34);
    EXPECT_EQ(capitals.caption.tracking, 0.18);
    EXPECT_EQ(capitals.name, modern.name);
    EXPECT_EQ(capitals.id, "modern");
    EXPECT_EQ(modern.withCaptionStyle(std::nullopt), modern);
    EXPECT_EQ(engineErrorOf([&] { (void)modern.withCaptionStyle("Capitals"); }), "Unknown caption style: 'Capitals'.");
}

TEST(TextStyle, FontsCarryTheAxesTheirPresetsSet)
{
    const auto assets = testing::assetsFolder();
    std::vector<TextStyle::Line> lines;
    for (const auto& style : TextStyle::all())
        lines.insert(lines.end(), {style.name, style.caption, style.small});
    for (const auto& caption : CaptionStyle::all())
        lines.push_back(caption.line);
    for (const auto& line : lines) {
        const auto font = line.face.font(line.size, assets);
        const auto axes = font.axes();
        const auto coordinates = font.coordinates();
        const auto expect = [&](std::string_view tag, std::optional<double> value) {
            if (!value)
                return;
            const auto at = std::find_if(axes.begin(), axes.end(), [&](const auto& a) { return a.tag == Font::tag(tag); });
            ASSERT_NE(at, axes.end()) << line.face.file << " lacks " << tag;
            EXPECT_EQ(coordinates[at - axes.begin()], *value) << line.face.file << " " << tag;
        };
        expect("wght", line.face.weight);
        expect("opsz", line.face.opticalSize);
    }
}

TEST(TextStyle, FontFilesHaveTheContainersTheirNamesSay)
{
    std::set<std::string> files;
    for (const auto& style : TextStyle::all())
        files.insert({style.name.face.file, style.caption.face.file, style.small.face.file});
    ASSERT_EQ(files.size(), 5u);
    for (const auto& file : files) {
        std::ifstream stream(testing::assetsFolder() / "fonts" / file, std::ios::binary);
        std::string signature(4, '\0');
        stream.read(signature.data(), 4);
        const bool woff2 = file.ends_with(".woff2");
        EXPECT_EQ(signature, woff2 ? std::string("wOF2") : std::string("\0\1\0\0", 4)) << file;
    }
}

TEST(TextStyle, FaceWithoutAxesKeepsTheFontsDefaults)
{
    const auto festive = *TextStyle::named("festive");
    const auto font = festive.nameFont(66, testing::assetsFolder());
    EXPECT_EQ(font.size(), 66);
    EXPECT_TRUE(font.axes().empty());
}

TEST(TextStyle, MissingFontFileNamesTheFile)
{
    testing::TemporaryFolder assets;
    const auto modern = *TextStyle::named("modern");
    EXPECT_EQ(engineErrorOf([&] { (void)modern.nameFont(70, assets.path()); }), "Font not found: Inter-Variable.ttf");
    std::filesystem::create_directories(assets / "fonts");
    { std::ofstream(assets / "fonts" / "Inter-Variable.ttf") << "not a font"; }
    EXPECT_EQ(engineErrorOf([&] { (void)modern.nameFont(70, assets.path()); }), "Font not found: Inter-Variable.ttf");
    EXPECT_EQ(engineErrorOf([&] { (void)CaptionStyle::named("italic")->font(54, assets.path()); }),
              "Font not found: PlayfairDisplay-Italic-Variable.ttf");
}

}  // namespace
}  // namespace rirazovar
