#include "engine/composition/studio_actions.h"

#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "engine/core/engine_error.h"
#include "tests/engine/composition/studio_actions_fixture.h"

namespace rirazovar {
namespace {

using testing::StudioProject;
using Texts = std::vector<std::string>;

// digits decimal digits, "-", then hexDigits lowercase hexadecimal digits.
bool shaped(const std::string& text, std::size_t digits, std::size_t hexDigits)
{
    const auto all = [&](std::size_t from, std::size_t count, std::string_view alphabet) {
        return text.substr(from, count).find_first_not_of(alphabet) == std::string::npos;
    };
    if (digits == 0)
        return text.size() == hexDigits && all(0, hexDigits, "0123456789abcdef");
    return text.size() == digits + 1 + hexDigits && all(0, digits, "0123456789") && text[digits] == '-' &&
           all(digits + 1, hexDigits, "0123456789abcdef");
}

TEST(StudioActions, TheInitialiserSetsTheDefaults)
{
    const testing::TemporaryProject project;
    StudioActions actions(project.store(), "/assets", std::nullopt);
    EXPECT_EQ(actions.store.root(), project.root());
    EXPECT_EQ(actions.assets, "/assets");
    EXPECT_FALSE(actions.profile);
    EXPECT_FALSE(actions.exporter);
    ASSERT_TRUE(actions.progress);
    actions.progress("nothing happens");
    EXPECT_TRUE(shaped(actions.newRunID(), 13, 6));
    EXPECT_TRUE(shaped(actions.newCompositionKey(), 0, 24));
    const auto sinceNow = std::chrono::system_clock::now() - actions.now();
    EXPECT_LT(std::chrono::abs(sinceNow), std::chrono::seconds(5));
}

TEST(StudioActions, RunIDsAreTheMillisecondsAndSixRandomHexDigits)
{
    const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                            std::chrono::system_clock::now().time_since_epoch())
                            .count();
    std::set<std::string> randomParts;
    for (int k = 0; k < 50; ++k) {
        const std::string id = StudioActions::runID();
        ASSERT_TRUE(shaped(id, 13, 6)) << id;
        const auto milliseconds = std::stoll(id.substr(0, 13));
        EXPECT_GE(milliseconds, before) << id;
        EXPECT_LT(milliseconds, before + 5000) << id;
        randomParts.insert(id.substr(14));
    }
    // Runs made within one millisecond differ in the random part.
    EXPECT_GT(randomParts.size(), 45u);
}

TEST(StudioActions, LayoutKeysAreTheKeysOfALayoutWithEveryOptionalKey)
{
    Renderer::Options options;
    options.orientation = "portrait";
    options.background = "#2a4d69";
    options.textStyle = "modern";
    options.captionStyle = "italic";
    options.textScale = 1.2;
    options.recordMosaicStyle = true;  // the default style is the filled one, which writes "grid"
    const StudioProject project(StudioProject::Setup{}, options);
    const auto keys = project.current().keys();
    EXPECT_EQ(keys, Texts(StudioActions::layoutKeys.begin(), StudioActions::layoutKeys.end()));
}

TEST(StudioActions, NoUnusedPhotosMessage)
{
    EXPECT_EQ(StudioActions::noUnusedPhotosMessage(), "No unused photos left. Expand the sample to add more choices.");
}

TEST(StudioActions, WholeNumbersAreReadAsTheStudioSendsCounts)
{
    const struct {
        JSON value;
        std::optional<std::int64_t> number;
        const char* label;
    } cases[] = {
        {JSON(240), 240, "integer"},
        {JSON(-3), -3, "negative integer"},
        {JSON(20.9), 20, "fraction cut toward zero"},
        {JSON(-20.9), -20, "negative fraction cut toward zero"},
        {JSON::number("1e3"), 1000, "exponent"},
        {JSON::number("1e30"), std::nullopt, "too large for any integer"},
        {JSON::number("99999999999999999999"), std::nullopt, "integer text too large"},
        {JSON("300"), 300, "text"},
        {JSON(" +42\n"), 42, "text with sign and blanks"},
        {JSON("-7"), -7, "negative text"},
        {JSON("9223372036854775807"), INT64_MAX, "largest text"},
        {JSON("9223372036854775808"), std::nullopt, "text one above the largest"},
        {JSON("-9223372036854775808"), INT64_MIN, "smallest text"},
        {JSON("12.5"), std::nullopt, "text of a fraction"},
        {JSON("1e3"), std::nullopt, "text with an exponent"},
        {JSON("4 2"), std::nullopt, "text with inner blank"},
        {JSON(""), std::nullopt, "empty text"},
        {JSON("+"), std::nullopt, "sign alone"},
        {JSON(true), 1, "true"},
        {JSON(false), 0, "false"},
        {JSON(), std::nullopt, "null"},
        {JSON::array({JSON(5)}), std::nullopt, "array"},
        {JSON::object({{"count", 5}}), std::nullopt, "object"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StudioActions::wholeNumber(c.value), c.number) << c.label;
}

TEST(StudioActions, IdListsAndTextsOfThePayload)
{
    const JSON payload = JSON::object({
        {"ids", JSON::array({"b", 3, "a", JSON(), "b"})},
        {"one", "x"},
        {"number", 7},
        {"ids", JSON::array({"last", "wins"})},
    });
    EXPECT_EQ(StudioActions::idList(payload, "ids"), (Texts{"last", "wins"}));
    EXPECT_EQ(StudioActions::idList(JSON::object({{"ids", JSON::array({"b", 3, "a", JSON(), "b"})}}), "ids"),
              (Texts{"b", "a", "b"}));
    EXPECT_EQ(StudioActions::idList(payload, "one"), Texts{});
    EXPECT_EQ(StudioActions::idList(payload, "missing"), Texts{});
    EXPECT_EQ(StudioActions::idList(JSON::array({"a"}), "ids"), Texts{});
    EXPECT_EQ(StudioActions::textOrEmpty(payload, "one"), "x");
    EXPECT_EQ(StudioActions::textOrEmpty(payload, "number"), "");
    EXPECT_EQ(StudioActions::textOrEmpty(payload, "missing"), "");
    EXPECT_EQ(StudioActions::textOrEmpty(JSON("one"), "one"), "");
}

TEST(StudioActions, ThePreparationTakesTheCurrentLayoutOrItsDefaults)
{
    const StudioProject project;
    const struct {
        JSON current;
        std::int64_t requested;
        std::string paper;
        bool numberBackground;
        const char* label;
    } cases[] = {
        {JSON::object({{"id", "r0"}}), 240, "A2", true, "nothing given"},
        {JSON::object({{"requested", 500}, {"paper", "A0"}, {"show_number_background", false}}), 500, "A0", false, "all given"},
        {JSON::object({{"requested", "500"}, {"paper", 3}, {"show_number_background", 0}}), 240, "A2", true, "ill-typed"},
        {JSON::object({{"requested", 300.0}, {"show_number_background", JSON()}}), 300, "A2", true, "integral double, null"},
    };
    for (const auto& c : cases) {
        JSON current = c.current;
        const auto prepared = project.actions.prepare(current, "run-9");
        EXPECT_EQ(prepared.requested, c.requested) << c.label;
        EXPECT_EQ(prepared.paper, c.paper) << c.label;
        EXPECT_EQ(prepared.showNumberBackground, c.numberBackground) << c.label;
        EXPECT_EQ(prepared.options.target, c.requested) << c.label;
        EXPECT_EQ(prepared.options.run, "run-9") << c.label;
        EXPECT_FALSE(prepared.options.fixedLayout) << c.label;
        EXPECT_FALSE(prepared.options.pinnedIDs) << c.label;
        EXPECT_FALSE(prepared.options.paper) << c.label;  // each action sets the paper it settles on
        EXPECT_TRUE(prepared.options.publish) << c.label;
        EXPECT_FALSE(prepared.options.printSize) << c.label;
        EXPECT_EQ(current["pinned_ids"], JSON::array()) << c.label;
    }
}

TEST(StudioActions, ThePreparationTakesTheLookOrientationExclusionsAndPins)
{
    const StudioProject project;
    // The pins of a layout without its own come from its parents, kept while their photos are tiles.
    project.store().writeLayout(JSON::object({{"id", "p1"}}), "p1");
    project.store().writeLayout(
        JSON::object({{"id", "p2"}, {"parent", "p1"}, {"pinned_ids", JSON::array({"photo-03", "photo-01"})}}), "p2");
    JSON current = JSON::object({
        {"id", "r7"},
        {"parent", "p2"},
        {"orientation", "portrait"},
        {"palette", "midnight"},
        {"background", "#AA0000"},
        {"text_style", "classic"},
        {"caption_style", "plain"},
        {"text_scale", 1.4},
        {"grid", 2},
        {"mosaic_style", "filled"},
        {"excluded", JSON::array({"photo-09", 4, "photo-02"})},
        {"tiles", JSON::array({JSON::object({{"id", "photo-03"}}), JSON::object({{"id", "photo-01"}})})},
    });
    const auto prepared = project.actions.prepare(current, "run-3");
    EXPECT_EQ(prepared.pins, (Texts{"photo-01", "photo-03"}));
    EXPECT_EQ(current["pinned_ids"], JSON::array({"photo-01", "photo-03"}));
    const auto& options = prepared.options;
    EXPECT_EQ(options.orientation, "portrait");
    EXPECT_EQ(options.palette, "midnight");
    EXPECT_EQ(options.background, "#aa0000");
    EXPECT_EQ(options.textStyle, "classic");
    EXPECT_EQ(options.captionStyle, "plain");
    EXPECT_EQ(options.textScale, 1.4);
    EXPECT_EQ(options.mosaicStyle, "filled");
    EXPECT_TRUE(options.recordMosaicStyle);
    EXPECT_EQ(options.excluded, (Texts{"photo-09", "photo-02"}));

    // A landscape layout leaves the orientation unset.
    JSON landscape = JSON::object({{"orientation", "Portrait"}});
    EXPECT_FALSE(project.actions.prepare(landscape, "run-4").options.orientation);
}

TEST(StudioActions, TheLayoutIDGuard)
{
    const std::string refusal = "The mosaic changed.";
    const JSON withID = JSON::object({{"id", "r5"}});
    const JSON withoutID = JSON::object({{"count", 3}});
    const struct {
        JSON payload;
        JSON current;
        bool passes;
        const char* label;
    } cases[] = {
        {JSON::object({{"layout_id", "r5"}}), withID, true, "same id"},
        {JSON::object({{"layout_id", "r4"}}), withID, false, "another id"},
        {JSON::object({{"layout_id", "r5"}}), withoutID, false, "current without id"},
        {JSON::object({{"layout_id", 5}}), JSON::object({{"id", 5}}), true, "equal numbers"},
        {JSON::object({{"layout_id", ""}}), withID, true, "empty text skips"},
        {JSON::object({{"layout_id", false}}), withoutID, true, "false skips"},
        {JSON::object({{"layout_id", JSON()}}), withID, true, "null skips"},
        {JSON::object(), withoutID, true, "absent skips"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(testing::engineErrorOf([&] { StudioActions::guardLayoutID(c.payload, c.current, refusal); }),
                  c.passes ? "(no error)" : refusal)
            << c.label;
}

TEST(StudioActions, ThePublishStepLinksTheParentAndCarriesTheDensity)
{
    const StudioProject project;
    const struct {
        JSON current;
        JSON result;
        JSON parent;
        JSON density;
        const char* label;
    } cases[] = {
        {JSON::object({{"id", "r0"}, {"density", "detailed"}}), JSON::object({{"id", "run-1"}}), "r0", "detailed",
         "carried"},
        {JSON::object({{"density", 7}}), JSON::object({{"id", "run-1"}}), JSON(), 7, "no id, density of any kind"},
        {JSON::object({{"id", "r0"}}), JSON::object({{"id", "run-1"}}), "r0", "balanced", "no density"},
        {JSON::object({{"id", "r0"}, {"density", "detailed"}}), JSON::object({{"id", "run-1"}, {"density", "spacious"}}),
         "r0", "spacious", "the result's own density"},
    };
    for (const auto& c : cases) {
        const JSON written = project.actions.publish(c.result, c.current, "run-1");
        EXPECT_EQ(written["parent"], c.parent) << c.label;
        EXPECT_EQ(written["density"], c.density) << c.label;
        EXPECT_EQ(project.store().layout("run-1"), written) << c.label;
        EXPECT_EQ(project.current(), written) << c.label;
    }
}

}  // namespace
}  // namespace rirazovar
