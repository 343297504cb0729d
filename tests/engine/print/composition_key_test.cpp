#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/composition/reflow.h"
#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"
#include "engine/core/json.h"
#include "engine/print/composition_key.h"
#include "engine/project/poster_settings.h"
#include "tests/support/assets.h"
#include "tests/support/project_fixture.h"

namespace rirazovar {
namespace {

// The keys of these layouts were computed once with Python: the SHA-256 of json.dumps(key object,
// sort_keys=True), whose text is the canonical text.
TEST(CompositionKey, MatchesTheCanonicalTextDigest)
{
    EXPECT_EQ(compositionKey(JSON::object()), "c30638c683c30b8fb50b13e984ca0c7d71aee90fabe677069cba77e9fbed40b2");
    EXPECT_EQ(compositionKey(JSON::parse(R"({"paper": "A3", "tiles": [{"id": "B", "x": 1.5}, {"id": "A", "x": 0}],
        "title": "J\u00f6rg & Anna", "palette": "ivory", "run": "ignored", "occasion": null})")),
              "83c6c2ebbb51fc1a7507d9db23d08a1ef42e8978ed84235258d4ef00b78387d5");
    EXPECT_EQ(compositionKey(JSON::parse(R"({"paper": "A3", "tiles": [{"id": "B", "x": 1.5}, {"id": "A", "x": 0}],
        "title": "J\u00f6rg & Anna", "palette": "ivory", "run": "ignored", "occasion": null, "text_scale": 1.2,
        "caption_style": "plain", "preview": "/output/r1/preview.jpg", "orientation": "portrait", "requested": 240})")),
              "1f6e33773749bb3ad6b2bf4f8c603e6d09b0276724049b72e55737776f0558be");
}

TEST(CompositionKey, DependsOnTheCompositionMembersAndNothingElse)
{
    const std::string base = R"({"paper": "A2", "orientation": "portrait",
        "tiles": [{"id": "p1", "x": 0, "y": 0}, {"id": "p2", "x": 1, "y": 0}],
        "caption": {"text": "Summer", "size": 2.0}, "excluded": ["p7", "p9"], "title": "Anna"})";
    const struct {
        const char* name;
        std::string first;
        std::string second;
        bool same;
    } cases[] = {
        {"an array keys as an empty layout", "[1, 2]", "{}", true},
        {"a number keys as an empty layout", "42", "{}", true},
        {"null keys as an empty layout", "null", "{}", true},
        {"the eight members null", R"({"tiles": null, "paper": null, "palette": null, "years": null,
            "caption": null, "show_number_background": null, "excluded": null, "pinned_ids": null})",
         "{}", true},
        {"a null title is no title", R"({"paper": "A2", "title": null})", R"({"paper": "A2"})", true},
        {"a null paper is no paper", R"({"paper": null, "title": "x"})", R"({"title": "x"})", true},
        {"a null optional member is absent", R"({"grid": null, "mosaic_style": null})", "{}", true},
        {"a null name size or caption style is absent", R"({"text_scale": null, "caption_style": null})", "{}", true},
        {"members reordered", base, R"({"title": "Anna", "excluded": ["p7", "p9"],
            "caption": {"size": 2.0, "text": "Summer"}, "orientation": "portrait",
            "tiles": [{"y": 0, "x": 0, "id": "p1"}, {"x": 1, "id": "p2", "y": 0}], "paper": "A2"})", true},
        {"tiles reordered", base, R"({"paper": "A2", "orientation": "portrait",
            "tiles": [{"id": "p2", "x": 1, "y": 0}, {"id": "p1", "x": 0, "y": 0}],
            "caption": {"text": "Summer", "size": 2.0}, "excluded": ["p7", "p9"], "title": "Anna"})", false},
        {"excluded reordered", base, R"({"paper": "A2", "orientation": "portrait",
            "tiles": [{"id": "p1", "x": 0, "y": 0}, {"id": "p2", "x": 1, "y": 0}],
            "caption": {"text": "Summer", "size": 2.0}, "excluded": ["p9", "p7"], "title": "Anna"})", false},
        {"members outside the composition", base, R"({"paper": "A2", "orientation": "landscape", "run": "r1",
            "requested": 300, "tiles": [{"id": "p1", "x": 0, "y": 0}, {"id": "p2", "x": 1, "y": 0}],
            "caption": {"text": "Summer", "size": 2.0}, "excluded": ["p7", "p9"], "title": "Anna"})", true},
        {"paper twice keys by the last pair", R"({"paper": "A3", "title": "x", "paper": "A2"})",
         R"({"title": "x", "paper": "A2"})", true},
        {"paper twice is not keyed by the first pair", R"({"paper": "A3", "title": "x", "paper": "A2"})",
         R"({"title": "x", "paper": "A3"})", false},
        {"non-ASCII written directly or escaped", R"({"title": "J\u00f6rg \ud83d\ude00"})",
         "{\"title\": \"J\xC3\xB6rg \xF0\x9F\x98\x80\"}", true},
    };
    for (const auto& c : cases) {
        const std::string first = compositionKey(JSON::parse(c.first)), second = compositionKey(JSON::parse(c.second));
        EXPECT_EQ(first == second, c.same) << c.name;
        EXPECT_EQ(first.size(), 64u) << c.name;
        EXPECT_EQ(first.find_first_not_of("0123456789abcdef"), std::string::npos) << c.name;
    }

    // Each composition member, set or changed, changes the key: the name's size and the caption's style
    // as much as the tiles, since the print draws them.
    const JSON layout = JSON::parse(base);
    for (const char* member : {"tiles", "paper", "palette", "years", "caption", "show_number_background", "excluded",
                               "pinned_ids", "title", "occasion", "typography", "background", "text_style", "grid",
                               "mosaic_style", "caption_style", "text_scale"}) {
        JSON changed = layout;
        changed.set(member, "changed");
        EXPECT_NE(compositionKey(changed), compositionKey(layout)) << member;
    }
    // What a render writes about itself, what later steps add, and the tile count asked for (the print
    // draws the tiles there are) do not.
    for (const char* member : {"id", "requested", "count", "width", "height", "tile_mm", "paper_mm", "print_pixels",
                               "preview", "print", "colours", "favorite_count", "parent", "density", "print_warnings",
                               "printer_pdf", "printer_pdf_report", "source_limited"}) {
        JSON changed = layout;
        changed.set(member, "changed");
        EXPECT_EQ(compositionKey(changed), compositionKey(layout)) << member;
    }
}

// A poster is turned by laying its cells out anew on the turned page, whether the studio turns it
// (the "render" action with an orientation) or a design idea of the other orientation does (a
// reflow of its tiles): the tiles change with it, so the key changes without the orientation in it.
TEST(CompositionKey, ATurnedPosterHasOtherTilesAndSoAnotherKey)
{
    const struct {
        const char* occasion;
        const char* paper;
    } cases[] = {{"40", "A2"}, {"MAMA", "A3"}, {"\u2665", "A2"}, {"7", "A0"}};
    for (const auto& c : cases) {
        const std::string where = std::string(c.occasion) + " on " + c.paper;
        testing::ProjectFixture::Setup setup;
        setup.occasion = c.occasion;
        const testing::ProjectFixture project(setup);
        Renderer::Options first;
        first.run = "r0";
        first.paper = c.paper;
        (void)Renderer::render(project.store(), testing::assetsFolder(), project.manifest(), first);
        const auto records = project.manifest()["photos"]->asArray();
        const std::vector<JSON> photos(records->begin(), records->end());
        StudioActions actions(project.store(), testing::assetsFolder(), std::nullopt);
        int runs = 0;
        actions.newRunID = [&runs] { return "run-" + std::to_string(++runs); };

        for (const char* orientation : {"portrait", "landscape"}) {
            const JSON before = project.store().currentLayout();
            actions.run("render", JSON::object({{"orientation", orientation}}));
            const JSON turned = project.store().currentLayout();
            ASSERT_EQ(Engine::isPortrait(turned), std::string_view(orientation) == "portrait") << where;
            EXPECT_NE(*turned["tiles"], *before["tiles"]) << where << ", turned " << orientation;
            EXPECT_NE(compositionKey(turned), compositionKey(before)) << where << ", turned " << orientation;

            const JSON reflowed = Layout::reflow(before, photos, !Engine::isPortrait(before), testing::assetsFolder());
            EXPECT_NE(*reflowed["tiles"], *before["tiles"]) << where << ", reflowed " << orientation;
            EXPECT_NE(compositionKey(reflowed), compositionKey(before)) << where << ", reflowed " << orientation;
        }
    }
}

}  // namespace
}  // namespace rirazovar
