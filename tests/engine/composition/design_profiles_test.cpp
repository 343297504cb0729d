#include "engine/composition/design_profiles.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/composition/photo_colours.h"
#include "tests/support/assets.h"

namespace rirazovar {
namespace {

using Colours = std::vector<std::vector<double>>;

const std::string tree = "\U0001F384";
const std::string heart = "\u2665";
const std::string star = "\u2605";

const PrintProof& press()
{
    static const PrintProof proof = PrintProof::load(testing::assetsFolder());
    return proof;
}

// Photos mostly of one warm red, a few of one blue.
const Colours redAndBlue{{200, 40, 40}, {210, 50, 45}, {190, 35, 40}, {200, 45, 50}, {40, 60, 200}, {45, 55, 190}};

std::string orientations(const std::vector<PosterDesign>& designs)
{
    std::string letters;
    for (const auto& design : designs)
        letters += design.portrait() ? 'P' : 'L';
    return letters;
}

std::vector<std::string> grounds(const std::vector<PosterDesign>& designs)
{
    std::vector<std::string> names;
    for (const auto& design : designs)
        names.push_back(design.ground);
    return names;
}

TEST(DesignProfiles, EveryKindHasAProfileOfSixIdeas)
{
    const auto& table = DesignProfiles::profiles();
    ASSERT_EQ(table.size(), DesignProfiles::kinds.size());
    for (const auto kind : DesignProfiles::kinds) {
        const auto& profile = table.at(std::string(kind));
        EXPECT_EQ(profile.kind, kind);
        EXPECT_EQ(profile.photoTones, kind != "memory") << kind;
    }
    EXPECT_EQ(DesignProfiles::settingsKey, "occasion_kind");
    const auto& christmas = table.at("christmas");
    EXPECT_EQ(christmas.grounds.front(), "christmas-green");
    EXPECT_EQ(christmas.styles, (std::vector<std::string>{"classic", "festive", "modern"}));
    EXPECT_EQ(christmas.slots[4], (DesignProfiles::Slot{false, DesignProfiles::Ground::photos("sand"), "classic", true}));
}

TEST(DesignProfiles, KindComesFromTheShapeTheStoredKindOrTheOccasion)
{
    const auto stored = [](JSON kind) { return JSON::object({{"occasion_kind", std::move(kind)}}); };
    const JSON none = JSON::object({{"display_name", "Anna"}});
    const struct {
        JSON settings;
        std::string occasion;
        std::string kind;
    } cases[] = {
        {none, "30", "birthday"},
        {none, "2025", "year"},
        {none, "202", "birthday"},
        {none, "", "birthday"},
        {none, "LOVE", "other"},
        {none, "MUM", "mother"},
        {none, "mum", "other"},  // the word lists are compared exactly
        {none, "MAMAN", "mother"},
        {none, "PAPA", "father"},
        {none, "OMA", "grandparent"},
        {none, heart, "memory"},
        {none, tree, "christmas"},
        {none, star, "star"},
        {stored("anniversary"), "25", "anniversary"},
        {stored("anniversary"), heart, "memory"},
        {stored("christmas"), "2024", "year"},
        {stored("christmas"), star, "star"},
        {stored("memory"), "MUM", "mother"},
        {stored("father"), "LOVE", "father"},
        {stored("wedding"), "30", "birthday"},
        {stored(5), "2025", "year"},
        {JSON::array(), "30", "birthday"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesignProfiles::kind(c.settings, c.occasion), c.kind)
            << c.settings.pythonCanonicalText() << " " << c.occasion;
}

TEST(DesignProfiles, OrientationFollowsTheSlotsOrThePositionOnlyForAShape)
{
    const struct {
        std::string kind;
        std::string occasion;
        std::string orientations;
    } cases[] = {
        {"christmas", tree, "PPPLLL"},
        {"christmas", "2024", "LLLLLL"},
        {"memory", heart, "PPPLLL"},
        {"star", "40", "LLLLLL"},
        {"birthday", heart, "PPPLLL"},  // a shape on a kind without upright ideas: by position
        {"birthday", "40", "LLLLLL"},
        {"wedding", star, "PPPLLL"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(orientations(DesignProfiles::designs(c.kind, c.occasion, redAndBlue, press())), c.orientations)
            << c.kind << " " << c.occasion;
}

TEST(DesignProfiles, WithoutPhotoColoursTheFallbackGroundIsUsed)
{
    const std::vector<PosterDesign> expected{
        {"landscape", "ivory", std::nullopt, "modern", true, "ivory"},
        {"landscape", "ivory", "#f4dc96", "festive", true, "butter"},
        {"landscape", "ivory", "#c3dbe3", "classic", true, "sea-blue"},
        {"landscape", "white", std::nullopt, "modern", false, "white"},
        {"landscape", "ivory", "#f2d7d5", "classic", true, "soft-pink"},
        {"landscape", "midnight", std::nullopt, "festive", true, "midnight"},
    };
    EXPECT_EQ(DesignProfiles::designs("birthday", "40", {}, press()), expected);
    // A kind without a profile is offered the ideas of "other".
    EXPECT_EQ(DesignProfiles::designs("wedding", "40", {}, press()), DesignProfiles::designs("other", "40", {}, press()));
}

TEST(DesignProfiles, ThePhotoSlotTakesTheFirstToneOfThePhotosThatStandsApart)
{
    const Colours green{{40, 160, 60}, {50, 170, 70}, {45, 150, 55}};
    const auto greenTones = PhotoColours::tones(green, press(), 3);
    ASSERT_FALSE(greenTones.empty());
    const auto designs = DesignProfiles::designs("birthday", "40", green, press());
    EXPECT_EQ(designs, DesignProfiles::designsWithTones("birthday", "40", greenTones));
    EXPECT_EQ(designs[2].ground, "photos");
    EXPECT_EQ(designs[2].palette, "ivory");
    EXPECT_EQ(designs[2].background, greenTones.front());
    EXPECT_EQ(designs[2].textStyle, "classic");

    // The red photos give a ground next to soft pink, which birthdays offer already: the blue one wins.
    const auto tones = PhotoColours::tones(redAndBlue, press(), 3);
    ASSERT_EQ(tones.size(), 2u);
    EXPECT_LT(DesignProfiles::colourDistance(tones[0], "#f2d7d5"), DesignProfiles::minimumToneDistance);
    EXPECT_EQ(DesignProfiles::designs("birthday", "40", redAndBlue, press())[2].background, tones[1]);

    // Memorial posters never take their colours from the photos.
    const auto memory = DesignProfiles::designs("memory", heart, green, press());
    EXPECT_EQ(grounds(memory),
              (std::vector<std::string>{"white", "light-grey", "soft-black", "white", "light-grey", "soft-black"}));
}

TEST(DesignProfiles, ATooCloseToneGivesWayToTheNext)
{
    // From butter (a fixed ground of birthdays) towards less yellow, one step of blue at a time: the
    // last colour closer than the limit and the first one at it.
    std::string near, far;
    for (int blue = 0x96; blue <= 0xff; ++blue) {
        char colour[8];
        std::snprintf(colour, sizeof colour, "#f4dc%02x", blue);
        if (DesignProfiles::colourDistance(colour, "#f4dc96") < DesignProfiles::minimumToneDistance) {
            near = colour;
        } else {
            far = colour;
            break;
        }
    }
    ASSERT_FALSE(near.empty());
    ASSERT_FALSE(far.empty());
    EXPECT_GT(DesignProfiles::colourDistance(near, "#f4dc96"), 0.03);
    for (const auto* fixed : {"#f6f2e9", "#ffffff", "#f2d7d5", "#202b29"})
        EXPECT_GE(DesignProfiles::colourDistance(far, fixed), DesignProfiles::minimumToneDistance) << fixed;

    const std::string tones[] = {near, far};
    EXPECT_EQ(DesignProfiles::designsWithTones("birthday", "40", tones)[2].background, far);
    EXPECT_EQ(DesignProfiles::designsWithTones("birthday", "40", std::span(tones, 1))[2].ground, "sea-blue");
}

TEST(DesignProfiles, ColourDistanceReadsTextsAsHexadecimalNumbers)
{
    EXPECT_NEAR(DesignProfiles::colourDistance("#000000", "#ffffff"), 1.0, 1e-4);
    EXPECT_DOUBLE_EQ(DesignProfiles::colourDistance("#ffffff", "#FFFFFF"), 0.0);
    for (const auto* unreadable : {"#zzzzzz", "", "#", "#12 456"})
        EXPECT_DOUBLE_EQ(DesignProfiles::colourDistance(unreadable, "#000000"), 0.0) << unreadable;
}

TEST(DesignProfiles, SuggestedGroundsNameEachColourOnce)
{
    using Grounds = std::vector<DesignProfiles::SuggestedGround>;
    // Sand is the fallback of the photo slot and a suggested ground of its own.
    EXPECT_EQ(DesignProfiles::suggestedGrounds(DesignProfiles::designs("anniversary", "25", {}, press())),
              (Grounds{{"soft-pink", "#f2d7d5"}, {"sand", "#e8dbc3"}}));
    const std::vector<PosterDesign> designs{
        {"landscape", "white", std::nullopt, "modern", true, "white"},
        {"landscape", "ivory", "#e8dbc3", "modern", true, "photos"},
        {"landscape", "ivory", "#e8dbc3", "modern", true, "sand"},
        {"landscape", "ivory", "#c3dbe3", "modern", true, "sea-blue"},
    };
    EXPECT_EQ(DesignProfiles::suggestedGrounds(designs), (Grounds{{"photos", "#e8dbc3"}, {"sea-blue", "#c3dbe3"}}));
    EXPECT_EQ(DesignProfiles::suggestedGrounds({}), Grounds{});
}

}  // namespace
}  // namespace rirazovar
