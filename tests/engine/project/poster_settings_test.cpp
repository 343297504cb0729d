#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/project/poster_settings.h"
#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;

const std::string occasionMessage =
    "Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA.";

TEST(PosterSettings, ValidOccasionsComeBackCleaned)
{
    const struct {
        const char* occasion;
        const char* cleaned;
    } cases[] = {
        {" 40 ", "40"},
        {"2024", "2024"},
        {"1234A", "1234A"},  // a word of five characters
        {"MAMA", "MAMA"},
        {"\u2665", "\u2665"},
        {"\U0001F384", "\U0001F384"},
        {"cafe\u0301", "caf\u00e9"},  // five scalars before composition, four after
        {"\u0661\u0662\u0663\u0664\u0665", "\u0661\u0662\u0663\u0664\u0665"},  // other digits make a word
        {"\x1f" "40\n", "40"},
        {"\u00a0\u200940\u3000", "40"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::validOccasion(c.occasion), c.cleaned) << c.occasion;
}

TEST(PosterSettings, InvalidOccasionsThrow)
{
    const char* cases[] = {
        "12345",              // five digits
        "MAMAMA",             // six letters
        "",   "   ",  "4 0",  // empty, blank, inner space
        "\u200d",             // only a zero-width joiner
        "a\u200db",           // a format character inside
        "4\u00a00",           // a no-break space inside
        "a\x01" "b",          // a control
        "\ue000",             // private use
        "\U000E0001x",        // a tag character (format)
        "\u0378",             // unassigned
        "a\u2028b",           // a line separator
    };
    for (const char* occasion : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)Engine::validOccasion(occasion); }), occasionMessage) << '"' << occasion << '"';
}

TEST(PosterSettings, TypographyMustMatchExactly)
{
    EXPECT_EQ(Engine::validTypography("studio"), "studio");
    EXPECT_EQ(Engine::validTypography("legacy"), "legacy");
    for (const char* name : {"Studio", "studio ", "", "modern"})
        EXPECT_EQ(engineErrorOf([&] { (void)Engine::validTypography(name); }),
                  "Unknown typography preset: '" + std::string(name) + "'.")
            << name;
}

TEST(PosterSettings, DefaultSettings)
{
    const JSON plain = JSON::parse(
        R"({"display_name": "", "occasion": "40", "caption": "", "footer": "", "typography": "studio", "show": {}})");
    EXPECT_EQ(Engine::defaultSettings(std::nullopt), plain);
    EXPECT_EQ(Engine::defaultSettings(JSON::parse(R"({"photos": null})")), plain);
    EXPECT_EQ(Engine::defaultSettings(JSON::parse(R"(["person"])")), plain);

    JSON named = plain;
    named.set("display_name", "Oma");
    EXPECT_EQ(Engine::defaultSettings(JSON::parse(R"({"person": "Oma"})")), named);
    EXPECT_EQ(Engine::defaultSettings(JSON::parse(R"({"person": 7})")), plain);

    JSON legacy = Engine::legacySettings();
    legacy.set("display_name", "Oma");
    const JSON fromLegacy = Engine::defaultSettings(JSON::parse(R"({"person": "Oma", "photos": []})"));
    EXPECT_EQ(fromLegacy, legacy);
    EXPECT_EQ(fromLegacy.keys(),
              (std::vector<std::string>{"occasion", "caption", "footer", "typography", "show", "display_name"}));
}

TEST(PosterSettings, LegacySettingsAreTheOlderSampleDocument)
{
    const JSON& legacy = Engine::legacySettings();
    EXPECT_EQ(legacy.keys(), (std::vector<std::string>{"occasion", "caption", "footer", "typography", "show"}));
    EXPECT_EQ(legacy["typography"]->asString(), "legacy");
    const JSON show = *legacy["show"];
    EXPECT_EQ(show.keys(), (std::vector<std::string>{"tagline", "theme_eyebrow", "themes", "journey_themes", "signs",
                                                     "welcome_eyebrow", "welcome_line"}));
    EXPECT_EQ((*show["themes"])[1], JSON::array({"DANCING", "For all the nights that became stories."}));
    EXPECT_EQ(show["journey_themes"]->asArray()->size(), 3u);
    const JSON signs = *show["signs"];
    ASSERT_EQ(signs.asArray()->size(), 4u);
    EXPECT_EQ((*signs[1]).asString(), "ORIGINAL \u00b7 1986");
    EXPECT_EQ(show["welcome_eyebrow"]->asString(), "THE BIRTHDAY EXPERIENCE \u00b7 VOL. 40");
}

TEST(PosterSettings, PosterTextFromSettings)
{
    const JSON settings = JSON::parse(R"({"display_name": "Mum", "occasion": " 40", "typography": "studio"})");
    const JSON texts = Engine::posterText(std::nullopt, settings);
    EXPECT_EQ(texts.pythonCanonicalText(),
              JSON::parse(R"({"title": "Mum", "caption": "", "years": "", "occasion": "40", "typography": "studio"})")
                  .pythonCanonicalText());
    EXPECT_EQ(texts.keys(), (std::vector<std::string>{"title", "caption", "years", "occasion", "typography"}));

    EXPECT_EQ(engineErrorOf([] { (void)Engine::posterText(std::nullopt, JSON::parse(R"({"typography": "studio"})")); }),
              occasionMessage);
    EXPECT_EQ(engineErrorOf([] { (void)Engine::posterText(std::nullopt, JSON::parse(R"({"occasion": "40"})")); }),
              "Unknown typography preset: ''.");
    EXPECT_EQ(engineErrorOf([] {
                  (void)Engine::posterText(std::nullopt, JSON::parse(R"({"occasion": 40, "typography": "studio"})"));
              }),
              occasionMessage);
}

TEST(PosterSettings, PosterTextFromALayout)
{
    const JSON settings =
        JSON::parse(R"({"display_name": "Mum", "caption": "c", "footer": "f", "occasion": "50", "typography": "studio"})");
    const struct {
        const char* layout;
        const char* expected;
    } cases[] = {
        // A rendered layout without occasion or typography was made with 40 in the older lettering.
        {R"({"tiles": [1]})",
         R"({"title": "Mum", "caption": "c", "years": "f", "occasion": "40", "typography": "legacy"})"},
        {R"({"tiles": [1], "occasion": "\u2665", "typography": "studio", "title": 7})",
         R"({"title": 7, "caption": "c", "years": "f", "occasion": "\u2665", "typography": "studio"})"},
        // Without tiles the layout still gives its texts, but occasion and typography come from the settings.
        {R"({"tiles": [], "occasion": "99", "title": "T", "years": null})",
         R"({"title": "T", "caption": "c", "years": null, "occasion": "50", "typography": "studio"})"},
        {R"(["tiles"])", R"({"title": "Mum", "caption": "c", "years": "f", "occasion": "50", "typography": "studio"})"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::posterText(JSON::parse(c.layout), settings).pythonCanonicalText(),
                  JSON::parse(c.expected).pythonCanonicalText())
            << c.layout;
}

TEST(PosterSettings, PosterSlug)
{
    const struct {
        const char* settings;
        const char* slug;
    } cases[] = {
        {R"({"display_name": "Café & Tea", "occasion": "40", "typography": "studio"})", "Cafe---Tea-40"},
        {R"({"display_name": "", "occasion": "\u2665", "typography": "studio"})", "Vizuvo-heart"},
        {R"({"occasion": "\u2605", "typography": "legacy"})", "Vizuvo-star"},
        {R"({"display_name": "  Oma  ", "occasion": "\ufb01ve", "typography": "studio"})", "Oma-five"},
        {R"({"display_name": "日本", "occasion": "ÄÖÜ", "typography": "studio"})", "Vizuvo-AOU"},
        {R"({"display_name": "--x--", "occasion": "\ud83c\udf84", "typography": "studio"})", "x-tree"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::posterSlug(std::nullopt, JSON::parse(c.settings)), c.slug) << c.settings;
    EXPECT_EQ(engineErrorOf([] { (void)Engine::posterSlug(std::nullopt, JSON::object()); }), occasionMessage);
}

TEST(PosterSettings, ShowTexts)
{
    const JSON mum = Engine::showTexts(JSON::parse(R"({"display_name": "Mum", "occasion": "40", "footer": "1984"})"));
    EXPECT_EQ(mum.keys(), (std::vector<std::string>{"name", "occasion", "footer", "tagline", "theme_eyebrow", "themes",
                                                    "journey_themes", "signs", "welcome_eyebrow", "welcome_line"}));
    EXPECT_EQ(mum["name"]->asString(), "Mum");
    EXPECT_EQ(mum["occasion"]->asString(), "40");
    EXPECT_EQ(mum["footer"]->asString(), "1984");
    EXPECT_EQ(*mum["signs"], JSON::array({"MUM", "40", "MEMORIES", "LOVE"}));
    EXPECT_EQ(mum["welcome_eyebrow"]->asString(), "A UNIVERSE OF MEMORIES \u00b7 40");
    EXPECT_EQ(mum["theme_eyebrow"]->asString(), "A LIFE OF");
    EXPECT_EQ((*mum["themes"])[2], JSON::array({"ADVENTURES", "So many places. So many stories."}));

    const JSON star = Engine::showTexts(JSON::parse(R"({"display_name": "Mum", "occasion": "\u2605"})"));
    EXPECT_EQ(star["occasion"]->asString(), "star");
    EXPECT_EQ(*star["signs"], JSON::array({"MUM", "MEMORIES", "LOVE"}));
    EXPECT_EQ(star["welcome_eyebrow"]->asString(), "A UNIVERSE OF MEMORIES");

    // Capitals of the fixed locale, whatever the user's language.
    const JSON german = Engine::showTexts(JSON::parse(R"({"display_name": "Straße", "occasion": "ij"})"));
    EXPECT_EQ(*german["signs"], JSON::array({"STRASSE", "IJ", "MEMORIES", "LOVE"}));

    const JSON empty = Engine::showTexts(JSON::parse("[1]"));
    EXPECT_EQ(empty["name"]->asString(), "");
    EXPECT_EQ(*empty["signs"], JSON::array({"MEMORIES", "LOVE"}));
}

TEST(PosterSettings, ShowOverridesReplaceKnownKeysOnly)
{
    const JSON texts = Engine::showTexts(JSON::parse(
        R"({"occasion": "40", "show": {"tagline": "Hi", "unknown": 1, "signs": 5, "tagline": "Hello", "name": null}})"));
    EXPECT_EQ(texts["tagline"]->asString(), "Hello");
    EXPECT_EQ(*texts["signs"], JSON(5));
    EXPECT_TRUE(texts["name"]->isNull());
    EXPECT_EQ(texts["unknown"], std::nullopt);
    EXPECT_EQ(texts.keys().size(), 10u);
    EXPECT_EQ(texts.keys()[3], "tagline");
}

TEST(PosterSettings, Orientation)
{
    const struct {
        const char* settings;
        bool portrait;
    } cases[] = {
        {R"({"orientation": "portrait"})", true},  {R"({"orientation": "Portrait"})", false},
        {R"({"orientation": "landscape"})", false}, {R"({"orientation": true})", false},
        {R"({})", false},                           {R"(["portrait"])", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::isPortrait(JSON::parse(c.settings)), c.portrait) << c.settings;
    EXPECT_FALSE(Engine::isPortrait(std::nullopt));
}

TEST(PosterSettings, OccasionWord)
{
    EXPECT_EQ(Engine::occasionWord("\u2665"), "heart");
    EXPECT_EQ(Engine::occasionWord("\U0001F384"), "tree");
    EXPECT_EQ(Engine::occasionWord("40"), "40");
    EXPECT_EQ(Engine::occasionWord("\u2764"), "\u2764");
}

TEST(PosterSettings, TurnsLandscape)
{
    using Text = std::optional<std::string>;
    const struct {
        Text from, to;
        bool portrait, turns;
    } cases[] = {
        {"\u2665", "40", true, true},        {"\u2665", "40", false, false}, {"40", "50", true, false},
        {"\u2665", "\u2605", true, false},  {"\u2665", "123456", true, false}, {std::nullopt, "40", true, false},
        {"\u2665", std::nullopt, true, false}, {"\u2605", " MAMA ", true, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Engine::turnsLandscape(c.from, c.to, c.portrait), c.turns)
            << c.from.value_or("(none)") << " → " << c.to.value_or("(none)") << " portrait " << c.portrait;
}

}  // namespace
}  // namespace rirazovar
