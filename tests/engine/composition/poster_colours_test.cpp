#include "engine/composition/poster_colours.h"

#include <gtest/gtest.h>

#include <cmath>

#include "engine/composition/renderer_colour.h"
#include "tests/support/assets.h"
#include "tests/support/proof_tables.h"

namespace rirazovar {
namespace {

using Note = PosterColours::Note;

PrintProof proofScaledBy(double scale)
{
    const auto profile = testing::stubProfile();
    return PrintProof(profile, testing::affineProofBytes(profile, scale));
}

const PrintProof& identityProof()
{
    static const PrintProof proof = proofScaledBy(1.0);
    return proof;
}

TEST(PosterColours, HexAcceptsOnlyHashAndSixDigitsAfterTrimmingSpaces)
{
    const struct { std::optional<std::string> text; std::optional<std::string> hex; } cases[] = {
        {" \t#C5DCBA  ", "#c5dcba"},
        {"\xC2\xA0#abcdef\xE3\x80\x80", "#abcdef"},  // no-break and ideographic spaces are spaces
        {"#abcdef\n", std::nullopt},                 // a line break is not trimmed
        {"#fff", std::nullopt},
        {"1234567", std::nullopt},
        {"#12345g", std::nullopt},
        {"# 12345", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto text = c.text ? std::optional<std::string_view>(*c.text) : std::nullopt;
        EXPECT_EQ(PosterColours::hex(text), c.hex) << c.text.value_or("(none)");
    }
}

TEST(PosterColours, LuminanceAndContrastFollowWcag)
{
    const struct { const char* colour; double luminance; } cases[] = {
        {"#ffffff", 1.0}, {"#000000", 0.0}, {"#zzzzzz", 0.0}, {"", 0.0}, {"#808080", 0.21586050011389926},
        {"#202b29", 0.021949254357782444},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(PosterColours::luminance(c.colour), c.luminance, 1e-8) << c.colour;
    EXPECT_DOUBLE_EQ(PosterColours::contrast("#000000", "#ffffff"), 21.0);
    EXPECT_DOUBLE_EQ(PosterColours::contrast("#c5dcba", "#544c40"), PosterColours::contrast("#544c40", "#c5dcba"));
    EXPECT_DOUBLE_EQ(PosterColours::contrast("#c5dcba", "#c5dcba"), 1.0);
    EXPECT_NEAR(PosterColours::darkestSuggested(), 0.02195, 1e-5);
}

TEST(PosterColours, HexByteRoundsHalvesAwayAndClamps)
{
    const struct { double channel; const char* text; } cases[] = {
        {0.0, "00"}, {1.0, "ff"}, {-0.5, "00"}, {1.5, "ff"}, {0.5, "80"}, {127.5 / 255, "80"}, {127.49 / 255, "7f"},
        {10.0 / 255, "0a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PosterColours::hexByte(c.channel), c.text) << c.channel;
}

TEST(PosterColours, OKLabRoundTripsInGamutColours)
{
    for (const char* colour : {"#c5dcba", "#000000", "#ffffff", "#ff0000", "#2c2b29", "#0a84ff"}) {
        const auto rgb = Renderer::rgb(colour);
        const auto lab = PosterColours::srgbToOKLab(rgb[0] / 255.0, rgb[1] / 255.0, rgb[2] / 255.0);
        EXPECT_EQ(PosterColours::hexText(PosterColours::oklabToSRGB(lab[0], lab[1], lab[2])), colour) << colour;
    }
    const auto white = PosterColours::srgbToOKLab(1, 1, 1);
    EXPECT_NEAR(white[0], 1.0, 1e-7);
    EXPECT_NEAR(white[1], 0.0, 1e-7);
}

TEST(PosterColours, OutOfGamutColoursKeepLightnessAndHueAtTheLargestChroma)
{
    const double l = 0.7, chroma = 0.4;
    for (const double hue : {0.3, 1.2, 2.5, -2.0}) {
        const auto rgb = PosterColours::oklabToSRGB(l, chroma * std::cos(hue), chroma * std::sin(hue));
        const auto lab = PosterColours::srgbToOKLab(rgb[0], rgb[1], rgb[2]);
        EXPECT_NEAR(lab[0], l, 1e-4) << hue;
        EXPECT_NEAR(std::atan2(lab[2], lab[1]), hue, 1e-3) << hue;
        EXPECT_LT(std::hypot(lab[1], lab[2]), chroma) << hue;
        // The largest chroma that fits puts a channel on the edge of the gamut.
        EXPECT_TRUE(std::any_of(rgb.begin(), rgb.end(), [](double c) { return c < 1e-3 || c > 1 - 1e-3; })) << hue;
    }
}

TEST(PosterColours, NotesReadOnlyTheirRawValues)
{
    EXPECT_EQ(PosterColours::note("very_dark"), Note::veryDark);
    EXPECT_EQ(PosterColours::note("printable"), Note::printable);
    EXPECT_EQ(PosterColours::note("veryDark"), std::nullopt);
    EXPECT_EQ(PosterColours::rawValue(Note::readable), "readable");
}

TEST(PosterColours, JsonWritesBackgroundFirstAndReadsNormalisedColours)
{
    const PosterColours colours{"#111111", "#222222", "#333333", "#444444"};
    EXPECT_EQ(colours.json().pythonCanonicalText(),
              JSON::object({{"background", "#111111"}, {"ink", "#222222"}, {"shape", "#333333"}, {"accent", "#444444"}})
                  .pythonCanonicalText());
    EXPECT_EQ(colours.json().keys(), (std::vector<std::string>{"background", "ink", "shape", "accent"}));
    EXPECT_EQ(PosterColours::fromJSON(colours.json()), colours);

    const auto read = PosterColours::fromJSON(JSON::parse(
        R"({"background": " #AAAAAA", "ink": "#000000", "shape": "#000000", "accent": "#000000", "ink": "#BBBBBB"})"));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bg, "#aaaaaa");
    EXPECT_EQ(read->ink, "#bbbbbb");  // the last member of a name counts

    for (const char* text : {R"({"background": "#aaaaaa", "ink": "#000000", "shape": "#000000"})",
                             R"({"background": "#aaaaaa", "ink": "#000000", "shape": "#000000", "accent": 7})",
                             R"({"background": "#aaa", "ink": "#000000", "shape": "#000000", "accent": "#000000"})",
                             R"(["#aaaaaa"])", "null"})
        EXPECT_EQ(PosterColours::fromJSON(JSON::parse(text)), std::nullopt) << text;
    EXPECT_EQ(PosterColours::fromJSON(std::nullopt), std::nullopt);
}

TEST(PosterColoursDerive, UnreadableRequestsWorkOnWhite)
{
    for (const std::optional<std::string_view> text : {std::optional<std::string_view>{}, std::optional<std::string_view>{""},
                                                       std::optional<std::string_view>{"red"}}) {
        const auto derived = PosterColours::derive(text, identityProof());
        EXPECT_EQ(derived.requested, "#ffffff");
        EXPECT_EQ(derived.colours.bg, "#ffffff");
        EXPECT_TRUE(derived.notes.empty());
    }
}

TEST(PosterColoursDerive, LightGroundKeepsItselfAndGetsDarkInk)
{
    const auto derived = PosterColours::derive("#F4DC96", identityProof());
    EXPECT_EQ(derived.requested, "#f4dc96");
    EXPECT_EQ(derived.colours.bg, "#f4dc96");
    EXPECT_TRUE(derived.notes.empty());
    EXPECT_GE(PosterColours::contrast(derived.colours.ink, derived.colours.bg), PosterColours::inkMinimum);
    EXPECT_LT(PosterColours::luminance(derived.colours.ink), 0.05);
    EXPECT_GE(PosterColours::contrast(derived.colours.shape, derived.colours.bg), PosterColours::shapeContrastLight);
    EXPECT_GE(PosterColours::contrast(derived.colours.accent, derived.colours.bg), 5.0);
}

TEST(PosterColoursDerive, NearBlackGroundGetsLightInkAndIsVeryDark)
{
    const auto derived = PosterColours::derive("#0a0a0a", identityProof());
    EXPECT_EQ(derived.colours.bg, "#0a0a0a");
    EXPECT_EQ(derived.notes, std::vector<Note>{Note::veryDark});
    EXPECT_GE(PosterColours::contrast(derived.colours.ink, derived.colours.bg), 12.0);
    const auto ink = Renderer::rgb(derived.colours.ink);
    const double inkLightness = PosterColours::srgbToOKLab(ink[0] / 255.0, ink[1] / 255.0, ink[2] / 255.0)[0];
    EXPECT_GT(inkLightness, 0.89);
    EXPECT_LT(inkLightness, 0.99);
    EXPECT_GE(PosterColours::contrast(derived.colours.shape, derived.colours.bg), PosterColours::shapeContrastDark);
    EXPECT_GE(PosterColours::contrast(derived.colours.accent, derived.colours.bg), 6.0);

    // The suggested soft black is dark but not darker than the darkest suggestion.
    EXPECT_EQ(PosterColours::derive("#2c2b29", identityProof()).notes, std::vector<Note>{});
}

TEST(PosterColoursDerive, MidToneGroundIsMadeReadable)
{
    const auto derived = PosterColours::derive("#808080", identityProof());
    EXPECT_EQ(derived.notes, std::vector<Note>{Note::readable});
    EXPECT_NE(derived.colours.bg, "#808080");
    const bool darkInk = PosterColours::luminance(derived.colours.ink) < PosterColours::luminance(derived.colours.bg);
    EXPECT_GE(PosterColours::contrast(derived.colours.ink, derived.colours.bg), darkInk ? 7.0 : 12.0);
}

TEST(PosterColoursDerive, UnprintableColourIsNotedFirst)
{
    // A press that keeps only 70 % of the distance from mid grey: a saturated red cannot be printed.
    const auto derived = PosterColours::derive("#ff0000", proofScaledBy(0.7));
    ASSERT_FALSE(derived.notes.empty());
    EXPECT_EQ(derived.notes.front(), Note::printable);
    EXPECT_EQ(PosterColours::derive("#ff0000", identityProof()).notes.size(),
              derived.notes.size() - 1);
    // Every colour written is proofed: none reaches the full red channel.
    EXPECT_LT(Renderer::rgb(derived.colours.bg)[0], 255);
}

TEST(PosterColoursDerive, ThroughThePressProof)
{
    const PrintProof press = PrintProof::load(testing::assetsFolder());
    const auto butter = PosterColours::derive("#f4dc96", press);
    EXPECT_TRUE(std::find(butter.notes.begin(), butter.notes.end(), Note::readable) == butter.notes.end());
    EXPECT_LT(PosterColours::luminance(butter.colours.ink), PosterColours::luminance(butter.colours.bg));
    EXPECT_GE(PosterColours::contrast(butter.colours.ink, butter.colours.bg), PosterColours::inkMinimum);

    const auto green = PosterColours::derive("#00ff00", press);
    ASSERT_FALSE(green.notes.empty());
    EXPECT_EQ(green.notes.front(), Note::printable);

    const auto black = PosterColours::derive("#000000", press);
    EXPECT_GT(PosterColours::luminance(black.colours.ink), PosterColours::luminance(black.colours.bg));
    EXPECT_EQ(black.notes.back(), Note::veryDark);

    for (const auto& suggestion : PosterColours::suggestions) {
        const auto derived = PosterColours::derive(suggestion.hex, press);
        EXPECT_GE(PosterColours::contrast(derived.colours.ink, derived.colours.bg), PosterColours::inkMinimum)
            << suggestion.id;
        EXPECT_TRUE(std::find(derived.notes.begin(), derived.notes.end(), Note::veryDark) == derived.notes.end())
            << suggestion.id;
    }
}

TEST(PosterColoursEngine, DocumentColoursComeFromOwnColoursOrThePalette)
{
    const struct { const char* document; const char* bg; } cases[] = {
        {R"({"palette": "white"})", "#ffffff"},
        {R"({"palette": "sepia"})", "#f6f2e9"},
        {R"({"palette": 3})", "#f6f2e9"},
        {R"({})", "#f6f2e9"},
        {R"({"palette": "midnight", "background": "#123456",
             "colours": {"background": "#123456", "ink": "#eeeeee", "shape": "#234567", "accent": "#aaaaaa"}})",
         "#123456"},
        {R"({"palette": "midnight", "background": "#123456", "colours": {"background": "#123456"}})", "#202b29"},
        {R"({"palette": "midnight", "background": "navy",
             "colours": {"background": "#123456", "ink": "#eeeeee", "shape": "#234567", "accent": "#aaaaaa"}})",
         "#202b29"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::posterColours(JSON::parse(c.document)).bg, c.bg) << c.document;
    EXPECT_EQ(Engine::posterColours(std::nullopt), PosterColours::fromPalette(Engine::palettes().at("ivory")));
}

TEST(PosterColoursEngine, ColourNotesNeedAnOwnBackground)
{
    const auto notes = Engine::colourNotes(JSON::parse(
        R"({"background": "#123456", "colours": {"notes": ["readable", 4, "bright", "readable", "very_dark"]}})"));
    EXPECT_EQ(notes, (std::vector<Note>{Note::readable, Note::readable, Note::veryDark}));
    EXPECT_TRUE(Engine::colourNotes(JSON::parse(R"({"colours": {"notes": ["readable"]}})")).empty());
    EXPECT_TRUE(Engine::colourNotes(JSON::parse(R"({"background": "#123456", "colours": {"notes": "readable"}})")).empty());
    EXPECT_TRUE(Engine::colourNotes(std::nullopt).empty());
    EXPECT_TRUE(Engine::hasOwnBackground(JSON::parse(R"({"background": " #ABCDEF "})")));
    EXPECT_FALSE(Engine::hasOwnBackground(JSON::parse(R"({"background": 1})")));
}

}  // namespace
}  // namespace rirazovar
