#include "engine/composition/render_options.h"

#include <gtest/gtest.h>

namespace rirazovar {
namespace {

TEST(RenderOptions, TakeLookSetsEveryLookFieldAndDefaultsWhatIsMissingOrBad)
{
    Renderer::Options options;
    options.recordMosaicStyle = true;
    options.background = "#123456";
    options.textStyle = "modern";
    options.target = 99;
    options.takeLook(JSON::object({{"background", "not a colour"}, {"text_style", "no such style"},
                                   {"text_scale", JSON::fromDouble(1.7)}}));
    EXPECT_EQ(options.mosaicStyle, "open");  // no "grid": open, not none
    EXPECT_FALSE(options.recordMosaicStyle);
    EXPECT_EQ(options.palette, "ivory");
    EXPECT_EQ(options.background, std::nullopt);
    EXPECT_EQ(options.textStyle, std::nullopt);
    EXPECT_EQ(options.textScale, std::nullopt);
    EXPECT_EQ(options.target, 99);  // not part of the look

    options.takeLook(JSON::object({{"grid", JSON::fromInt(2)}, {"mosaic_style", "filled"}, {"palette", "midnight"},
                                   {"background", " #AABBCC\t"}, {"text_style", "modern"},
                                   {"caption_style", "italic"}, {"text_scale", JSON::fromDouble(1.2)}}));
    EXPECT_EQ(options.mosaicStyle, "filled");
    EXPECT_TRUE(options.recordMosaicStyle);
    EXPECT_EQ(options.palette, "midnight");
    EXPECT_EQ(options.background, "#aabbcc");
    EXPECT_EQ(options.textStyle, "modern");
    EXPECT_EQ(options.captionStyle, "italic");
    EXPECT_EQ(options.textScale, 1.2);
}

TEST(RenderOptions, ReproducingTakesTheLayoutAndLeavesTheRestToIt)
{
    const JSON layout = JSON::object({{"grid", JSON::fromInt(2)},
                                      {"excluded", JSON::array({"b", JSON::fromInt(3), "a", JSON()})},
                                      {"paper", "A3"},
                                      {"pinned_ids", JSON::array({"a"})},
                                      {"id", "r1"},
                                      {"preview", "/output/r1/preview.jpg"}});
    const auto options = Renderer::Options::reproducing(layout, "r2", true);
    // The render gets the members it reads, and nothing else of the layout.
    EXPECT_EQ(options.fixedLayout, Renderer::reproducedMembers(layout));
    EXPECT_EQ(options.fixedLayout->keys(), (std::vector<std::string>{"paper", "excluded", "pinned_ids", "grid"}));
    EXPECT_EQ(options.run, "r2");
    EXPECT_TRUE(options.printSize);
    EXPECT_EQ(options.mosaicStyle, "filled");
    EXPECT_EQ(options.target, 240);  // no "requested"
    EXPECT_EQ(options.excluded, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(options.paper, std::nullopt);
    EXPECT_EQ(options.pinnedIDs, std::nullopt);
    EXPECT_EQ(options.showNumberBackground, std::nullopt);
    EXPECT_EQ(options.orientation, std::nullopt);
    EXPECT_TRUE(options.publish);

    EXPECT_EQ(Renderer::Options::reproducing(JSON::object({{"requested", JSON::fromInt(120)}}), "r", false).target, 120);
    EXPECT_EQ(Renderer::Options::reproducing(JSON::object({{"requested", "120"}}), "r", false).target, 240);
}

}  // namespace
}  // namespace rirazovar
