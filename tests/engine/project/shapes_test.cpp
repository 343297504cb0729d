#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "engine/project/shapes.h"

namespace rirazovar {
namespace {

using Box = OutlinePath::Box;
using Point = OutlinePath::Point;
using Verb = OutlinePath::Verb;

void expectBox(const OutlinePath& path, Box expected, const std::string& what)
{
    const auto box = path.bounds();
    ASSERT_TRUE(box) << what;
    EXPECT_NEAR(box->left, expected.left, 1e-9) << what;
    EXPECT_NEAR(box->top, expected.top, 1e-9) << what;
    EXPECT_NEAR(box->right, expected.right, 1e-9) << what;
    EXPECT_NEAR(box->bottom, expected.bottom, 1e-9) << what;
}

// The points a subpath passes through: move and line targets and curve ends, not control points.
std::vector<Point> onPathPoints(const OutlinePath& path)
{
    std::vector<Point> points;
    for (const auto& element : path.elements()) {
        if (element.verb == Verb::moveTo || element.verb == Verb::lineTo)
            points.push_back(element.points[0]);
        else if (element.verb == Verb::cubicTo)
            points.push_back(element.points[2]);
    }
    return points;
}

TEST(Shapes, TableOrderAndNouns)
{
    const auto shapes = Shapes::all();
    ASSERT_EQ(shapes.size(), 3u);
    const char* ids[] = {"tree", "heart", "star"};
    for (std::size_t i = 0; i < shapes.size(); ++i) {
        EXPECT_EQ(shapes[i].id, ids[i]);
        EXPECT_EQ(shapes[i].noun, shapes[i].id);
    }
    EXPECT_DOUBLE_EQ(shapes[0].aspect, 0.82);
    EXPECT_DOUBLE_EQ(shapes[1].aspect, 1.025);
    EXPECT_NEAR(shapes[2].aspect, 1.0514622, 1e-7);
}

TEST(Shapes, LookupBySymbolAlone)
{
    const struct {
        const char* text;
        const char* id;  // empty: no shape
    } cases[] = {
        {"\u2665", "heart"}, {"\u2605", "star"}, {"\U0001F384", "tree"},
        {"\u2764", ""},      {"\u2665\ufe0f", ""}, {" \u2665", ""},
        {"heart", ""},       {"", ""},            {"40", ""},
    };
    for (const auto& c : cases) {
        const auto shape = Shapes::shape(c.text);
        EXPECT_EQ(shape ? std::string(shape->id) : std::string(), c.id) << c.text;
    }
}

TEST(Shapes, EveryOutlineFillsItsBox)
{
    for (const auto& shape : Shapes::all()) {
        expectBox(Shapes::path(shape, 1, 1), {0, 0, 1, 1}, std::string(shape.id));
        expectBox(Shapes::path(shape, 300, 200), {0, 0, 300, 200}, std::string(shape.id) + " scaled");
        EXPECT_EQ(Shapes::path(shape, 1, 1).elements().back().verb, Verb::close) << shape.id;
    }
}

TEST(Shapes, TreeIsThreeTrianglesAndATrunk)
{
    const OutlinePath path = Shapes::path(Shapes::all()[0], 82, 100);
    expectBox(path, {0, 0, 82, 100}, "tree");
    const auto elements = path.elements();
    ASSERT_EQ(elements.size(), 3u * 4 + 5);  // each triangle: move, two lines, close; the trunk: move, three lines, close
    const Point trunk[] = {{33.62, 84}, {48.38, 84}, {48.38, 100}, {33.62, 100}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_NEAR(elements[12 + i].points[0].x, trunk[i].x, 1e-9) << i;
        EXPECT_NEAR(elements[12 + i].points[0].y, trunk[i].y, 1e-9) << i;
    }
}

TEST(Shapes, HeartPassesThroughItsCorners)
{
    const auto points = onPathPoints(Shapes::path(Shapes::all()[1], 41, 40));
    const Point expected[] = {{20.5, 40}, {0, 13.5}, {12, 0}, {20.5, 5.5}, {29, 0}, {41, 13.5}, {20.5, 40}};
    ASSERT_EQ(points.size(), std::size(expected));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-9) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-9) << i;
    }
}

TEST(Shapes, StarCorners)
{
    const auto points = onPathPoints(Shapes::path(Shapes::all()[2], 1, 1));
    const Point expected[] = {{0.5, 0},           {0.654508, 0.32918}, {1, 0.381966}, {0.75, 0.638197},
                              {0.809017, 1},      {0.5, 0.82918},      {0.190983, 1}, {0.25, 0.638197},
                              {0, 0.381966},      {0.345492, 0.32918}};
    ASSERT_EQ(points.size(), std::size(expected));
    for (std::size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-6) << i;
    }
}

}  // namespace
}  // namespace rirazovar
