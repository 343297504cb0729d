#include "engine/composition/poster_design.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/engine_errors.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;

PosterDesign plain(std::string orientation = "landscape", std::string palette = "ivory",
                   std::optional<std::string> background = std::nullopt, bool shapeBehind = true)
{
    return {std::move(orientation), std::move(palette), std::move(background), "modern", shapeBehind, "ivory"};
}

PosterDesign full()
{
    PosterDesign design("portrait", "midnight", "#abcdef", "classic", false, "photos");
    design.captionStyle = "serif-italic";
    design.textScale = 1.2;
    return design;
}

JSON with(JSON document, std::string_view key, JSON value)
{
    document.set(key, std::move(value));
    return document;
}

JSON without(JSON document, std::string_view key)
{
    document.remove(key);
    return document;
}

TEST(PosterDesign, WritesAllEightSettingsKeysInOrderWithNullsForWhatIsAbsent)
{
    EXPECT_EQ(plain().json().pythonFileText(), JSON::parse(R"({"orientation": "landscape", "palette": "ivory",
        "background": null, "text_style": "modern", "show_number_background": true, "ground": "ivory",
        "caption_style": null, "text_scale": null})").pythonFileText());
    EXPECT_EQ(full().json().pythonFileText(), JSON::parse(R"({"orientation": "portrait", "palette": "midnight",
        "background": "#abcdef", "text_style": "classic", "show_number_background": false, "ground": "photos",
        "caption_style": "serif-italic", "text_scale": 1.2})").pythonFileText());
    // An empty ground is written too.
    PosterDesign unnamed = plain();
    unnamed.ground = "";
    EXPECT_EQ(unnamed.json()["ground"], JSON(""));
}

TEST(PosterDesign, ReadsBackWhatItWrites)
{
    PosterDesign scaled = plain("landscape", "white");
    scaled.textScale = 0.6;
    PosterDesign captioned = plain("portrait", "ivory", "#c5dcba", false);
    captioned.captionStyle = "italic";
    captioned.textScale = 1.6;
    const PosterDesign designs[] = {plain(), full(), scaled, captioned, {"landscape", "ivory", {}, "festive", true, ""}};
    for (const auto& design : designs)
        EXPECT_EQ(PosterDesign(design.json()), design) << design.json().pythonCanonicalText();
}

TEST(PosterDesign, RefusesAnUnusableFieldWithOneMessage)
{
    const JSON base = full().json();
    const JSON cases[] = {
        with(base, "orientation", "square"),
        with(base, "orientation", JSON()),
        without(base, "orientation"),
        with(base, "palette", "sepia"),
        with(base, "palette", 3),
        without(base, "palette"),
        with(base, "text_style", "gothic"),
        with(base, "text_style", JSON()),
        with(base, "show_number_background", "yes"),
        with(base, "show_number_background", 1),
        without(base, "show_number_background"),
        with(base, "background", "red"),
        with(base, "background", "#abcdeg"),
        JSON::array(),
        JSON("design"),
    };
    for (const auto& json : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)PosterDesign(json); }), "Unknown background.")
            << json.pythonCanonicalText();
}

TEST(PosterDesign, ReadsLenientlyWhatOnlyDecoratesTheDesign)
{
    const JSON base = full().json();
    const struct {
        const char* label;
        JSON json;
        std::optional<std::string> background;
        std::string ground;
        std::optional<std::string> captionStyle;
        std::optional<double> textScale;
    } cases[] = {
        {"background between spaces", with(base, "background", "  #ABCDEF "), "#abcdef", "photos", "serif-italic", 1.2},
        {"background a number", with(base, "background", 12), std::nullopt, "photos", "serif-italic", 1.2},
        {"background null", with(base, "background", JSON()), std::nullopt, "photos", "serif-italic", 1.2},
        {"no background", without(base, "background"), std::nullopt, "photos", "serif-italic", 1.2},
        {"ground a number", with(base, "ground", 4), "#abcdef", "", "serif-italic", 1.2},
        {"no ground", without(base, "ground"), "#abcdef", "", "serif-italic", 1.2},
        {"unknown caption style", with(base, "caption_style", "script"), "#abcdef", "photos", std::nullopt, 1.2},
        {"caption style a number", with(base, "caption_style", 1), "#abcdef", "photos", std::nullopt, 1.2},
        {"scale above the range", with(base, "text_scale", 2.0), "#abcdef", "photos", "serif-italic", std::nullopt},
        {"scale below the range", with(base, "text_scale", 0.59), "#abcdef", "photos", "serif-italic", std::nullopt},
        {"scale a text", with(base, "text_scale", "1.2"), "#abcdef", "photos", "serif-italic", std::nullopt},
        {"scale at the top", with(base, "text_scale", 1.6), "#abcdef", "photos", "serif-italic", 1.6},
    };
    for (const auto& c : cases) {
        const PosterDesign design(c.json);
        EXPECT_EQ(design.background, c.background) << c.label;
        EXPECT_EQ(design.ground, c.ground) << c.label;
        EXPECT_EQ(design.captionStyle, c.captionStyle) << c.label;
        EXPECT_EQ(design.textScale, c.textScale) << c.label;
        EXPECT_EQ(design.palette, "midnight") << c.label;
        EXPECT_TRUE(design.portrait()) << c.label;
    }
}

TEST(PosterDesign, MatchesSettingsThatShowIt)
{
    const JSON settings = JSON::object({{"text_style", "modern"}});
    PosterDesign captioned = plain();
    captioned.captionStyle = "italic";
    PosterDesign scaled = plain();
    scaled.textScale = 1.25;
    const PosterDesign pink = plain("landscape", "white", "#abcdef");
    const PosterDesign hidden = plain("landscape", "ivory", std::nullopt, false);
    const struct {
        const char* label;
        PosterDesign design;
        JSON settings;
        bool matches;
    } cases[] = {
        {"no orientation is landscape", plain(), settings, true},
        {"no orientation is not portrait", plain("portrait"), settings, false},
        {"portrait", plain("portrait"), with(settings, "orientation", "portrait"), true},
        {"orientation of another kind", plain(), with(settings, "orientation", true), true},
        {"other lettering", plain(), with(settings, "text_style", "classic"), false},
        {"unknown lettering", plain(), with(settings, "text_style", "gothic"), false},
        {"no lettering", plain(), JSON::object(), false},
        {"caption wanted", captioned, settings, false},
        {"caption shown", captioned, with(settings, "caption_style", "italic"), true},
        {"caption not wanted", plain(), with(settings, "caption_style", "italic"), false},
        {"unknown caption counts as none", plain(), with(settings, "caption_style", "script"), true},
        {"scale equal", scaled, with(settings, "text_scale", 1.25), true},
        {"scale differs", scaled, with(settings, "text_scale", 1.26), false},
        {"scale out of range counts as none", plain(), with(settings, "text_scale", 3), true},
        {"no shape key needs the shape", plain(), settings, true},
        {"no shape key, shape hidden", hidden, settings, false},
        {"shape key of another kind", hidden, with(settings, "show_number_background", "no"), false},
        {"shape hidden", hidden, with(settings, "show_number_background", false), true},
        {"shape shown, design hides it", hidden, with(settings, "show_number_background", true), false},
        {"background whatever the palette", pink, with(with(settings, "background", "#ABCDEF"), "palette", "midnight"), true},
        {"other background", pink, with(settings, "background", "#abcdee"), false},
        {"background wanted", pink, with(settings, "palette", "white"), false},
        {"no palette is ivory", plain(), settings, true},
        {"no palette is not white", plain("landscape", "white"), settings, false},
        {"palette of another kind is ivory", plain(), with(settings, "palette", 5), true},
        {"settings have a background", plain(), with(settings, "background", "#ffffff"), false},
        {"invalid background is none", plain(), with(settings, "background", "red"), true},
        {"null background is none", plain(), with(settings, "background", JSON()), true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.design.matches(c.settings), c.matches) << c.label;
}

TEST(PosterDesign, GroundTellsDesignsApartButTakesNoPartInMatching)
{
    PosterDesign other = full();
    other.ground = "soft-pink";
    EXPECT_NE(other, full());
    const JSON settings = full().json();
    EXPECT_TRUE(full().matches(settings));
    EXPECT_TRUE(other.matches(settings));
    EXPECT_FALSE(full().matches(JSON::array({settings})));
    EXPECT_FALSE(full().matches(JSON("portrait")));
}

}  // namespace
}  // namespace rirazovar
