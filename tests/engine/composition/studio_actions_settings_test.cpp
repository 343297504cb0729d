#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/studio_actions_fixture.h"

namespace rirazovar {
namespace {

using testing::StudioProject;
using Texts = std::vector<std::string>;

const std::string settingsHeart = "\u2665";

JSON savedSettings(const StudioProject& project) { return JSON::parseFile(project.root() / "data" / "project.json"); }

TEST(StudioActionsSettings, ACaptionAloneKeepsEveryTileAndLinksTheParent)
{
    StudioProject project;
    JSON base = testing::withFirstTilesSwapped(project.current());
    base.set("density", "detailed");
    project.setCurrent(base);
    project.run("settings", JSON::object({{"caption", "  Fifty and fabulous "}, {"ignored", 5}}));

    const JSON result = project.current();
    EXPECT_EQ(result["id"]->asString(), "run-1");
    EXPECT_EQ(project.store().layout("run-1"), result);
    EXPECT_EQ(result["tiles"], base["tiles"]);
    EXPECT_EQ(result["caption"]->asString(), "Fifty and fabulous");
    EXPECT_EQ(result["title"]->asString(), "Anna");
    EXPECT_EQ(result["years"]->asString(), "1985 - 2025");
    EXPECT_EQ(result["parent"]->asString(), "r0");
    EXPECT_EQ(result["density"]->asString(), "detailed");
    const JSON saved = savedSettings(project);
    EXPECT_EQ(saved["caption"]->asString(), "Fifty and fabulous");
    EXPECT_EQ(saved.find("ignored"), nullptr);
    EXPECT_EQ(project.reports, Texts{"Updating the mosaic…"});
}

TEST(StudioActionsSettings, RefusedSettingsWriteNothing)
{
    StudioProject project;
    const auto before = project.snapshot();
    const struct {
        JSON payload;
        std::string message;
    } cases[] = {
        {JSON::object({{"occasion", 40}}), "Settings must be text."},
        {JSON::object({{"caption", JSON()}}), "Settings must be text."},
        {JSON::object({{"display_name", "Bea"}, {"footer", false}}), "Settings must be text."},
        {JSON::object({{"typography", JSON::array({"studio"})}}), "Settings must be text."},
        {JSON::object({{"occasion", "123456"}}),
         "Choose a number of up to four digits or a word of up to five characters, such as 40 or MAMA."},
        {JSON::object({{"typography", "gothic"}}), "Unknown typography preset: 'gothic'."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(project.refusal("settings", c.payload), c.message) << c.payload.pythonCanonicalText();
        EXPECT_EQ(project.snapshot(), before) << c.payload.pythonCanonicalText();
    }
    EXPECT_TRUE(project.reports.empty());
}

// The texts typed are kept when the poster cannot be rendered with them: the render's refusal is the
// action's, the new settings stay saved and the poster keeps the layout before.
TEST(StudioActionsSettings, ARenderThatFailsLeavesTheNewSettingsSavedBesideTheLayoutBefore)
{
    StudioProject project;
    project.removePhotos({"photo-00", "photo-01", "photo-02", "photo-03", "photo-04", "photo-05"});
    const JSON current = project.current();
    EXPECT_EQ(project.refusal("settings", JSON::object({{"display_name", "Bea"}, {"occasion", "50"}, {"caption", "Fifty"}})),
              "At least 20 available photos are needed for the mosaic.");
    const JSON saved = savedSettings(project);
    EXPECT_EQ(saved["display_name"]->asString(), "Bea");
    EXPECT_EQ(saved["occasion"]->asString(), "50");
    EXPECT_EQ(saved["caption"]->asString(), "Fifty");
    EXPECT_EQ(project.current(), current);
    EXPECT_EQ(project.store().loadSettings(), saved);
}

TEST(StudioActionsSettings, ANewOccasionOrLetteringLaysTheCellsOutAnew)
{
    StudioProject project;
    const JSON base = testing::withFirstTilesSwapped(project.current());
    const struct {
        JSON payload;
        bool kept;
        const char* occasion;
        const char* typography;
    } cases[] = {
        {JSON::object({{"typography", "legacy"}}), false, "40", "legacy"},
        {JSON::object({{"occasion", "50"}}), false, "50", "studio"},
        {JSON::object({{"occasion", " 40 "}, {"display_name", "Bea"}}), true, "40", "studio"},
        {JSON::object(), true, "40", "studio"},
    };
    for (const auto& c : cases) {
        const std::string label = c.payload.pythonCanonicalText();
        project.writeSettings(JSON::object({{"occasion", "40"}, {"typography", "studio"}, {"display_name", "Anna"}}));
        project.setCurrent(base);
        project.run("settings", c.payload);
        const JSON result = project.current();
        EXPECT_EQ(result["tiles"] == base["tiles"], c.kept) << label;
        EXPECT_EQ(result["occasion"]->asString(), c.occasion) << label;
        EXPECT_EQ(result["typography"]->asString(), c.typography) << label;
        EXPECT_EQ(result["parent"]->asString(), "r0") << label;
    }
}

TEST(StudioActionsSettings, ALayoutWithoutItsTextKeysCountsAsFortyInTheOldLettering)
{
    StudioProject project;
    JSON base = testing::withFirstTilesSwapped(project.current());
    for (const auto* key : {"occasion", "typography", "requested", "density"})
        base.remove(key);
    base.set("show_number_background", "yes");
    project.setCurrent(base);
    project.run("settings", JSON::object({{"typography", "legacy"}}));

    const JSON result = project.current();
    EXPECT_EQ(result["tiles"], base["tiles"]);
    EXPECT_EQ(result["typography"]->asString(), "legacy");
    EXPECT_EQ(result["requested"]->asInt(), 240);
    EXPECT_EQ(result["density"]->asString(), "balanced");
    // Not a boolean: the stored layout's rule decides, which shows the shape.
    EXPECT_EQ(result["show_number_background"]->asBool(), true);
}

TEST(StudioActionsSettings, APortraitShapeThatBecomesANumberTurnsLandscape)
{
    StudioProject::Setup setup;
    setup.occasion = settingsHeart;
    Renderer::Options first;
    first.orientation = "portrait";
    const struct {
        JSON payload;
        bool portrait;
        bool kept;
    } cases[] = {
        {JSON::object({{"occasion", "40"}}), false, false},
        {JSON::object({{"occasion", "MAMA"}}), false, false},
        {JSON::object({{"caption", "With love"}}), true, true},
        {JSON::object({{"typography", "legacy"}}), true, false},
    };
    for (const auto& c : cases) {
        const std::string label = c.payload.pythonCanonicalText();
        StudioProject project(setup, first);
        const JSON base = testing::withFirstTilesSwapped(project.current());
        ASSERT_EQ(base["occasion"]->asString(), settingsHeart);
        project.setCurrent(base);
        project.run("settings", c.payload);
        const JSON result = project.current();
        EXPECT_EQ(result.find("orientation") != nullptr, c.portrait) << label;
        EXPECT_EQ(result["tiles"] == base["tiles"], c.kept) << label;
    }

    // A number that stays a number keeps the poster portrait.
    StudioProject numbers(StudioProject::Setup{}, first);
    numbers.run("settings", JSON::object({{"occasion", "50"}}));
    EXPECT_EQ(numbers.current()["orientation"]->asString(), "portrait");
}

}  // namespace
}  // namespace rirazovar
