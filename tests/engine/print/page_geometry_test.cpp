#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/print/page_geometry.h"
#include "engine/project/poster_tables.h"

namespace rirazovar {
namespace {

using PrinterPDF::PageGeometry;
using PrinterPDF::Rectangle;

// The numbers are one multiplication by the points-per-millimetre factor each, so they compare exactly.
TEST(PageGeometry, A3PortraitHasTheExactBoxesAndMarks)
{
    const auto page = PrinterPDF::geometry("A3", true);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->trim, (Rectangle{34.01574803149607, 34.01574803149607, 841.8897637795277, 1190.5511811023623}));
    EXPECT_EQ(page->media, (Rectangle{0, 0, 909.9212598425198, 1258.5826771653544}));
    EXPECT_EQ(page->bleed, (Rectangle{25.51181102362205, 25.51181102362205, 858.8976377952757, 1207.5590551181103}));

    constexpr double left = 34.01574803149607, right = 875.9055118110238, bottom = 34.01574803149607,
                     top = 1224.5669291338584, near = 17.007874015748033, far = 31.181102362204726;
    const std::vector<PageGeometry::Segment> marks{
        {{left - near, bottom}, {left - far, bottom}}, {{left, bottom - near}, {left, bottom - far}},
        {{left - near, top}, {left - far, top}},       {{left, top + near}, {left, top + far}},
        {{right + near, bottom}, {right + far, bottom}}, {{right, bottom - near}, {right, bottom - far}},
        {{right + near, top}, {right + far, top}},     {{right, top + near}, {right, top + far}},
    };
    EXPECT_EQ(page->marks, marks);
    EXPECT_EQ(page->marks.front(), (PageGeometry::Segment{{17.007874015748033, 34.01574803149607},
                                                          {2.8346456692913407, 34.01574803149607}}));
    EXPECT_EQ(page->marks.back(), (PageGeometry::Segment{{875.9055118110238, 1241.5748031496064},
                                                         {875.9055118110238, 1255.748031496063}}));
}

TEST(PageGeometry, LandscapeSwapsTheSidesAndInchPapersAreExact)
{
    const auto portrait = PrinterPDF::geometry("A3", true), landscape = PrinterPDF::geometry("A3", false);
    ASSERT_TRUE(portrait && landscape);
    EXPECT_EQ(landscape->trim, (Rectangle{portrait->trim.x, portrait->trim.y, portrait->trim.height,
                                          portrait->trim.width}));
    EXPECT_EQ(landscape->media.width, portrait->media.height);
    EXPECT_EQ(landscape->bleed.height, portrait->bleed.width);
    // The same order of marks: left edge first, bottom before top.
    EXPECT_EQ(landscape->marks[0].from.y, landscape->trim.y);
    EXPECT_EQ(landscape->marks[4].from.x, landscape->trim.x + landscape->trim.width + 17.007874015748033);

    const auto tabloid = PrinterPDF::geometry("US11x17", true);
    ASSERT_TRUE(tabloid);
    // Inches times 25.4 (279.4 and 431.79999999999995 mm), not the table's whole 279 × 432 mm.
    EXPECT_EQ(tabloid->trim.width, 11 * 25.4 * 2.834645669291339);
    EXPECT_EQ(tabloid->trim.height, 17 * 25.4 * 2.834645669291339);
    EXPECT_EQ(tabloid->trim.width, 792.0);
    EXPECT_EQ(tabloid->trim.height, 1224.0);
    EXPECT_NE(PrinterPDF::geometry("A3", true), PrinterPDF::geometry("A2", true));
    EXPECT_EQ(PrinterPDF::geometry("A3", true), PrinterPDF::geometry("A3", true));

    for (const char* unknown : {"A1", "a3", "", "US11x17 "})
        EXPECT_FALSE(PrinterPDF::geometry(unknown, true)) << unknown;
}

// What the preflight checks of every printer PDF: each mark on an extension of a trim line, clear of
// the bleed box, and inside the sheet less half a point.
TEST(PageGeometry, EveryPaperKeepsItsMarksOnTrimLinesOutsideTheBleed)
{
    for (const auto& paper : Engine::papers)
        for (const bool portrait : {true, false}) {
            const std::string name = std::string(paper.name) + (portrait ? " portrait" : " landscape");
            const auto page = PrinterPDF::geometry(paper.name, portrait);
            ASSERT_TRUE(page) << name;
            ASSERT_EQ(page->marks.size(), 8u) << name;
            const Rectangle trim = page->trim, bleed = page->bleed, media = page->media;
            const double trimRight = trim.x + trim.width, trimTop = trim.y + trim.height;
            for (std::size_t k = 0; k < page->marks.size(); ++k) {
                const auto& mark = page->marks[k];
                const std::string label = name + ", mark " + std::to_string(k);
                if (mark.from.y == mark.to.y) {
                    EXPECT_TRUE(mark.from.y == trim.y || mark.from.y == trimTop) << label;
                } else {
                    EXPECT_EQ(mark.from.x, mark.to.x) << label;
                    EXPECT_TRUE(mark.from.x == trim.x || mark.from.x == trimRight) << label;
                }
                for (const auto& end : {mark.from, mark.to}) {
                    const bool insideBleed = end.x >= bleed.x && end.x <= bleed.x + bleed.width &&
                                             end.y >= bleed.y && end.y <= bleed.y + bleed.height;
                    EXPECT_FALSE(insideBleed) << label;
                    EXPECT_GE(end.x, media.x + 0.5) << label;
                    EXPECT_LE(end.x, media.x + media.width - 0.5) << label;
                    EXPECT_GE(end.y, media.y + 0.5) << label;
                    EXPECT_LE(end.y, media.y + media.height - 0.5) << label;
                }
                // 5 mm long, starting 6 mm from the trim corner.
                EXPECT_NEAR(std::abs(mark.to.x - mark.from.x) + std::abs(mark.to.y - mark.from.y),
                            5 * 2.834645669291339, 1e-9)
                    << label;
            }
            EXPECT_EQ(page->media.width, trim.width + 68.03149606299213) << name;
            EXPECT_EQ(page->bleed.x, trim.x - 8.503937007874017) << name;
        }
}

TEST(MarksSpec, DescribesTheMarksInOrder)
{
    EXPECT_EQ(PrinterPDF::marksSpec().pythonFileText(),
              "{\n"
              "  \"style\": \"corner trim marks, two per corner, on the trim lines\",\n"
              "  \"colour\": \"registration: Separation /All (C=M=Y=K=100% on every plate)\",\n"
              "  \"weight_pt\": 0.25,\n"
              "  \"offset_from_trim_mm\": 6.0,\n"
              "  \"length_mm\": 5.0,\n"
              "  \"outside_bleed\": true,\n"
              "  \"slug_mm\": 12.0\n"
              "}");
    EXPECT_EQ(&PrinterPDF::marksSpec(), &PrinterPDF::marksSpec());
}

}  // namespace
}  // namespace rirazovar
