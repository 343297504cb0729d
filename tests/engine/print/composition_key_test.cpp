#include <string>

#include <gtest/gtest.h>

#include "engine/composition/render_options.h"
#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "engine/print/composition_key.h"

namespace rirazovar {
namespace {

// The keys of these layouts were computed once with Python: the SHA-256 of json.dumps(key object,
// sort_keys=True), whose text is the canonical text.
TEST(CompositionKey, MatchesTheCanonicalTextDigest)
{
    EXPECT_EQ(compositionKey(JSON::object()), "44136fa355b3678a1146ad16f7e8649e94fb4fc21fe77e8310c060f61caaff8a");
    EXPECT_EQ(compositionKey(JSON::parse(R"({"paper": "A3", "tiles": [{"id": "B", "x": 1.5}, {"id": "A", "x": 0}],
        "title": "J\u00f6rg & Anna", "palette": "ivory", "run": "ignored", "occasion": null, "text_scale": 1.2,
        "caption_style": "plain", "preview": "/output/r1/preview.jpg"})")),
              "038e50fab28f51ad11c2e6a53b3c94fb96fbc2c527171ff494911972c084b533");
}

// The key is made of what a print render of the layout reads, and the render reads nothing else.
TEST(CompositionKey, IsTheDigestOfWhatThePrintRenderReads)
{
    const JSON layout = JSON::parse(R"({"id": "r7", "paper": "A2", "tiles": [{"id": "p1", "x": 0, "y": 0}],
        "text_style": "modern", "caption_style": "capitals", "text_scale": 1.3, "colours": {"ink": "#000000"},
        "print": "/output/r7/print-a2.png"})");
    const JSON members = Renderer::reproducedMembers(layout);
    EXPECT_EQ(compositionKey(layout), sha256Hex(members.pythonCanonicalText()));
    EXPECT_EQ(Renderer::Options::reproducing(layout, "print-0123456789abcdef", true).fixedLayout, members);
    EXPECT_EQ(members.find("print"), nullptr);
    EXPECT_EQ(members.find("id"), nullptr);
}

TEST(CompositionKey, ChangesWithEverythingThePrintShowsAndNothingElse)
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
        // The render takes a null title for no name and a missing one for the settings' name.
        {"a null member is not a missing one", R"({"paper": "A2", "title": null})", R"({"paper": "A2"})", false},
        {"members reordered", base, R"({"title": "Anna", "excluded": ["p7", "p9"],
            "caption": {"size": 2.0, "text": "Summer"}, "orientation": "portrait",
            "tiles": [{"y": 0, "x": 0, "id": "p1"}, {"x": 1, "id": "p2", "y": 0}], "paper": "A2"})", true},
        {"tiles reordered", base, R"({"paper": "A2", "orientation": "portrait",
            "tiles": [{"id": "p2", "x": 1, "y": 0}, {"id": "p1", "x": 0, "y": 0}],
            "caption": {"text": "Summer", "size": 2.0}, "excluded": ["p7", "p9"], "title": "Anna"})", false},
        {"excluded reordered", base, R"({"paper": "A2", "orientation": "portrait",
            "tiles": [{"id": "p1", "x": 0, "y": 0}, {"id": "p2", "x": 1, "y": 0}],
            "caption": {"text": "Summer", "size": 2.0}, "excluded": ["p9", "p7"], "title": "Anna"})", false},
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

    // Each member the print render reads, set or changed, changes the key: the lettering's sizes and
    // styles as much as the tiles.
    const JSON layout = JSON::parse(base);
    for (const char* member : {"tiles", "paper", "orientation", "requested", "excluded", "pinned_ids",
                               "show_number_background", "palette", "background", "mosaic_style", "grid",
                               "text_style", "caption_style", "text_scale", "title", "caption", "years", "occasion",
                               "typography"}) {
        JSON changed = layout;
        changed.set(member, "changed");
        EXPECT_NE(compositionKey(changed), compositionKey(layout)) << member;
    }
    // What a render writes about itself, and what later steps add, does not.
    for (const char* member : {"id", "count", "width", "height", "tile_mm", "paper_mm", "print_pixels", "preview",
                               "print", "colours", "favorite_count", "parent", "density", "print_warnings",
                               "printer_pdf", "printer_pdf_report", "source_limited"}) {
        JSON changed = layout;
        changed.set(member, "changed");
        EXPECT_EQ(compositionKey(changed), compositionKey(layout)) << member;
    }
}

}  // namespace
}  // namespace rirazovar
