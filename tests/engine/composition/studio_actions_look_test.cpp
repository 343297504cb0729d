#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/studio_actions_fixture.h"

namespace rirazovar {
namespace {

using testing::StudioProject;
using Texts = std::vector<std::string>;

JSON withLookKey(JSON document, std::string_view key, JSON value)
{
    document.set(key, std::move(value));
    return document;
}

JSON withoutLookKey(JSON document, std::string_view key)
{
    document.remove(key);
    return document;
}

TEST(StudioActionsRender, EachRefusalNamesTheFirstBadValueAndWritesNothing)
{
    StudioProject project;
    const JSON base = project.current();
    const std::string tiles = "Choose between 20 and 1,500 tiles.";
    const std::string background = "Unknown background.";
    const std::string scale = "The name's size must be between 0.6 and 1.6.";
    const std::string numberBackground = "Choose whether to show the number background.";
    const std::string paper = "Choose A0, A2 or A3.";
    const struct {
        JSON payload;
        std::string message;
        JSON current;
    } cases[] = {
        {JSON::object({{"count", 19}}), tiles, base},
        {JSON::object({{"count", 1501}}), tiles, base},
        {JSON::object({{"count", "many"}}), tiles, base},
        {JSON::object({{"count", JSON()}}), tiles, base},
        {JSON::object({{"count", JSON::number("1e30")}}), tiles, base},
        {JSON::object(), tiles, withoutLookKey(base, "requested")},
        {JSON::object({{"count", 10}, {"palette", "blue"}, {"paper", "A4"}}), tiles, base},
        {JSON::object({{"palette", "blue"}}), background, base},
        {JSON::object({{"palette", 3}}), background, base},
        {JSON::object(), background, withLookKey(base, "palette", "sepia")},
        {JSON::object({{"palette", "white"}, {"background", "teal"}}), background, base},
        {JSON::object({{"background", 5}}), background, base},
        {JSON::object({{"palette", "blue"}, {"text_scale", 9}}), background, base},
        {JSON::object({{"text_style", "gothic"}}), "Unknown typography preset: 'gothic'.", base},
        {JSON::object({{"text_style", 5}}), "Unknown typography preset: '?'.", base},
        {JSON::object({{"caption_style", "script"}}), "Unknown caption style: 'script'.", base},
        {JSON::object({{"caption_style", false}}), "Unknown caption style: '?'.", base},
        {JSON::object({{"text_scale", 0.59}}), scale, base},
        {JSON::object({{"text_scale", 1.61}}), scale, base},
        {JSON::object({{"text_scale", "1.0"}}), scale, base},
        {JSON::object({{"text_scale", true}}), scale, base},
        {JSON::object({{"text_scale", 2}, {"paper", "A4"}}), scale, base},
        {JSON::object({{"show_number_background", 1}}), numberBackground, base},
        {JSON::object({{"show_number_background", JSON()}}), numberBackground, base},
        {JSON::object(), numberBackground, withLookKey(base, "show_number_background", "yes")},
        {JSON::object({{"paper", "A4"}}), paper, base},
        {JSON::object({{"paper", 3}}), paper, base},
        {JSON::object(), paper, withLookKey(base, "paper", "A1")},
    };
    for (const auto& c : cases) {
        const std::string label = c.payload.pythonCanonicalText() + " on " + c.current.pythonCanonicalText().substr(0, 60);
        project.setCurrent(c.current);
        project.reports.clear();
        const auto before = project.snapshot();
        EXPECT_EQ(project.refusal("render", c.payload), c.message) << label;
        EXPECT_EQ(project.snapshot(), before) << label;
        // The paper is checked after the progress text.
        EXPECT_EQ(project.reports, c.message == paper ? Texts{"Composing your mosaic…"} : Texts{}) << label;
    }
}

TEST(StudioActionsRender, TheCellsStayWhenTheCanvasAndTheCountDo)
{
    Renderer::Options first;
    first.target = 20;
    StudioProject project(StudioProject::Setup{}, first);
    // A new layout would not hold this arrangement: a run that shows it kept the cells.
    const JSON base = testing::withFirstTilesSwapped(project.current());
    const struct {
        JSON payload;
        bool kept;
        std::int64_t requested;
        std::string paper;
        bool portrait;
    } cases[] = {
        {JSON::object({{"palette", "white"}}), true, 20, "A2", false},
        {JSON::object({{"count", 20}}), true, 20, "A2", false},
        {JSON::object({{"count", " 20 "}}), true, 20, "A2", false},
        {JSON::object({{"paper", "A0"}}), true, 20, "A0", false},
        {JSON::object({{"paper", "A3"}, {"text_style", "classic"}}), true, 20, "A3", false},
        {JSON::object({{"orientation", "Portrait"}}), true, 20, "A2", false},
        {JSON::object({{"count", 21}}), false, 21, "A2", false},
        {JSON::object({{"count", 1500}}), false, 1500, "A2", false},
        {JSON::object({{"paper", "50x70"}}), false, 20, "50x70", false},
        {JSON::object({{"orientation", "portrait"}}), false, 20, "A2", true},
    };
    for (const auto& c : cases) {
        const std::string label = c.payload.pythonCanonicalText();
        project.setCurrent(base);
        project.reports.clear();
        project.run("render", c.payload);
        const JSON result = project.current();
        const std::string run = "run-" + std::to_string(project.runIDsTaken);
        EXPECT_EQ(result["id"]->asString(), run) << label;
        EXPECT_EQ(project.store().layout(run), result) << label;
        EXPECT_EQ(result["parent"]->asString(), "r0") << label;
        EXPECT_EQ(result["density"]->asString(), "balanced") << label;
        EXPECT_EQ(result["requested"]->asInt(), c.requested) << label;
        EXPECT_EQ(result["paper"]->asString(), c.paper) << label;
        EXPECT_EQ(result.find("orientation") != nullptr, c.portrait) << label;
        EXPECT_EQ(result["tiles"] == base["tiles"], c.kept) << label;
        EXPECT_EQ(project.reports, Texts{"Composing your mosaic…"}) << label;
    }
}

TEST(StudioActionsRender, ThePayloadChangesTheLookAndKeepsWhatItLeavesOut)
{
    Renderer::Options first;
    first.background = "#2a4d69";
    first.textStyle = "modern";
    first.captionStyle = "italic";
    first.textScale = 1.2;
    first.pinnedIDs = {"photo-03"};
    StudioProject project(StudioProject::Setup{}, first);
    const JSON base = project.current();
    ASSERT_EQ(base["pinned_ids"], JSON::array({"photo-03"}));

    const auto look = [](const JSON& layout, std::string_view key) {
        const JSON* member = layout.find(key);
        return member != nullptr ? member->pythonCanonicalText() : std::string("absent");
    };
    const struct {
        JSON payload;
        std::vector<std::pair<std::string_view, std::string>> expected;
    } cases[] = {
        {JSON::object({{"palette", "white"}}),
         {{"palette", "\"white\""}, {"background", "absent"}, {"text_style", "\"modern\""}, {"text_scale", "1.2"}}},
        {JSON::object({{"palette", "white"}, {"background", "#AA0000"}}),
         {{"palette", "\"white\""}, {"background", "\"#aa0000\""}}},
        {JSON::object({{"background", JSON()}}), {{"palette", "\"ivory\""}, {"background", "absent"}}},
        {JSON::object({{"text_scale", JSON()}}), {{"text_style", "\"modern\""}, {"text_scale", "absent"}}},
        {JSON::object({{"text_scale", 0.6}}), {{"text_scale", "0.6"}}},
        {JSON::object({{"text_scale", 1.6}}), {{"text_scale", "1.6"}}},
        {JSON::object({{"caption_style", "plain"}}), {{"caption_style", "\"plain\""}, {"text_style", "\"modern\""}}},
        {JSON::object({{"text_style", JSON()}}), {{"text_style", "absent"}, {"caption_style", "absent"}}},
        {JSON::object({{"show_number_background", false}}),
         {{"show_number_background", "false"}, {"background", "\"#2a4d69\""}}},
    };
    for (const auto& c : cases) {
        const std::string label = c.payload.pythonCanonicalText();
        project.setCurrent(base);
        project.run("render", c.payload);
        const JSON result = project.current();
        for (const auto& [key, value] : c.expected)
            EXPECT_EQ(look(result, key), value) << label << " " << key;
        // Nothing here changes the canvas or the count: the photos stay where they were, pins with them.
        EXPECT_EQ(result["tiles"], base["tiles"]) << label;
        EXPECT_EQ(result["pinned_ids"], base["pinned_ids"]) << label;
    }
}

TEST(StudioActionsMosaicStyle, ANewStyleLaysTheCellsOutAnewAndTheSameWritesNothing)
{
    Renderer::Options first;
    first.pinnedIDs = {"photo-03"};
    StudioProject project(StudioProject::Setup{}, first);
    ASSERT_EQ(project.current()["grid"]->asInt(), 2);  // filled

    const auto before = project.snapshot();
    for (const JSON& payload : {JSON::object({{"style", "Filled"}}), JSON::object({{"style", 2}}), JSON::object()})
        EXPECT_EQ(project.refusal("mosaic-style", payload), "Choose Open grid or Filled shape.")
            << payload.pythonCanonicalText();
    EXPECT_EQ(project.refusal("mosaic-style", JSON::object({{"style", "filled"}})), "(no error)");
    EXPECT_EQ(project.snapshot(), before);
    EXPECT_TRUE(project.reports.empty());

    project.run("mosaic-style", JSON::object({{"style", "open"}}));
    const JSON open = project.current();
    const std::string run = "run-" + std::to_string(project.runIDsTaken);
    EXPECT_EQ(open["id"]->asString(), run);
    EXPECT_EQ(open.find("grid"), nullptr);
    EXPECT_EQ(open["mosaic_style"]->asString(), "open");
    EXPECT_EQ(open["parent"]->asString(), "r0");
    EXPECT_EQ(open["pinned_ids"], JSON::array({"photo-03"}));
    const auto ids = testing::tileIDs(open);
    EXPECT_NE(std::find(ids.begin(), ids.end(), "photo-03"), ids.end());
    EXPECT_EQ(project.reports, Texts{"Updating the mosaic style; keeping your chosen photos…"});

    // Back to the filled shape; then the same style again changes nothing.
    project.run("mosaic-style", JSON::object({{"style", "filled"}}));
    EXPECT_EQ(project.current()["grid"]->asInt(), 2);
    EXPECT_EQ(project.current()["mosaic_style"]->asString(), "filled");
    const auto after = project.snapshot();
    project.run("mosaic-style", JSON::object({{"style", "filled"}}));
    EXPECT_EQ(project.snapshot(), after);
}

}  // namespace
}  // namespace rirazovar
