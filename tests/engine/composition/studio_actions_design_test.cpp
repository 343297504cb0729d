#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/composition/design_previews.h"
#include "engine/composition/poster_design.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "tests/engine/composition/studio_actions_fixture.h"

namespace rirazovar {
namespace {

using testing::StudioProject;
using Texts = std::vector<std::string>;

JSON withDesignKey(JSON document, std::string_view key, JSON value)
{
    document.set(key, std::move(value));
    return document;
}

TEST(StudioActionsDesign, RefusesAPayloadThatIsNoDesignAndWritesNothing)
{
    StudioProject project;
    const JSON design = PosterDesign("landscape", "white", std::nullopt, "modern", true, "white").json();
    const JSON cases[] = {
        JSON::object(),
        withDesignKey(design, "orientation", "square"),
        withDesignKey(design, "palette", "sepia"),
        withDesignKey(design, "text_style", "gothic"),
        withDesignKey(design, "show_number_background", JSON()),
        withDesignKey(design, "background", "teal"),
    };
    const auto before = project.snapshot();
    for (const auto& payload : cases) {
        EXPECT_EQ(project.refusal("design", payload), "Unknown background.") << payload.pythonCanonicalText();
        EXPECT_EQ(project.snapshot(), before) << payload.pythonCanonicalText();
    }
    EXPECT_TRUE(project.reports.empty());
    EXPECT_EQ(project.runIDsTaken, static_cast<int>(std::size(cases)));
}

TEST(StudioActionsDesign, AppliesTheLookOfTheDesignAndKeepsTheCells)
{
    StudioProject project;
    // A layout no new render would make: the run must draw these cells as they are.
    const JSON current = testing::withFirstTilesSwapped(project.current());
    project.setCurrent(current);

    PosterDesign design("landscape", "ivory", "#c3dbe3", "classic", false, "sea-blue");
    design.captionStyle = "serif-italic";
    design.textScale = 1.3;
    project.run("design", design.json());

    const JSON published = project.current();
    EXPECT_EQ(published["id"]->asString(), "run-1");
    EXPECT_EQ(published["parent"]->asString(), "r0");
    EXPECT_EQ(published, project.store().layout("run-1"));
    EXPECT_TRUE(design.matches(published)) << published.pythonCanonicalText();
    EXPECT_EQ(published["background"]->asString(), "#c3dbe3");
    EXPECT_EQ(published["text_style"]->asString(), "classic");
    EXPECT_EQ(published["caption_style"]->asString(), "serif-italic");
    EXPECT_EQ(published["text_scale"]->asDouble(), 1.3);
    EXPECT_EQ(published["show_number_background"]->asBool(), false);
    EXPECT_EQ(published["tiles"], current["tiles"]);
    EXPECT_TRUE(std::filesystem::exists(project.root() / "output" / "run-1" / "preview.jpg"));
    EXPECT_EQ(project.reports, Texts{"Composing your mosaic…"});

    // A design without its own colours drops the background, caption style and scale the poster had.
    const PosterDesign plain("landscape", "midnight", std::nullopt, "modern", true, "midnight");
    project.run("design", plain.json());
    const JSON second = project.current();
    EXPECT_TRUE(plain.matches(second)) << second.pythonCanonicalText();
    EXPECT_EQ(second.find("background"), nullptr);
    EXPECT_EQ(second.find("caption_style"), nullptr);
    EXPECT_EQ(second.find("text_scale"), nullptr);
    EXPECT_EQ(second["palette"]->asString(), "midnight");
    EXPECT_EQ(second["parent"]->asString(), "run-1");
}

TEST(StudioActionsDesign, TurnsTheLayoutForADesignOfTheOtherOrientation)
{
    StudioProject project;
    const JSON before = project.current();
    ASSERT_EQ(before.find("orientation"), nullptr);
    const PosterDesign design("portrait", "white", std::nullopt, "festive", true, "white");
    // The turn the design previews make of this layout, with the pins the run recovers.
    JSON pinned = before;
    pinned.set("pinned_ids", JSON::array());
    const JSON turned = DesignPreviews(project.store(), project.actions.assets).layout(design, pinned, project.manifest());

    project.run("design", design.json());
    const JSON published = project.current();
    EXPECT_EQ(published["orientation"]->asString(), "portrait");
    EXPECT_EQ(published["width"]->asInt(), 1697);
    EXPECT_EQ(published["height"]->asInt(), 2400);
    EXPECT_EQ(published["tiles"], turned["tiles"]);
    EXPECT_EQ(published["paper"], before["paper"]);
    EXPECT_EQ(published["requested"], before["requested"]);
    EXPECT_TRUE(design.matches(published));

    // Back to landscape: turned again, the same photos on the poster.
    const PosterDesign back("landscape", "white", std::nullopt, "festive", true, "white");
    project.run("design", back.json());
    const JSON again = project.current();
    EXPECT_EQ(again.find("orientation"), nullptr);
    auto ids = testing::tileIDs(again);
    auto original = testing::tileIDs(before);
    std::sort(ids.begin(), ids.end());
    std::sort(original.begin(), original.end());
    EXPECT_EQ(ids, original);
}

}  // namespace
}  // namespace rirazovar
