#include "engine/project/shapes.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

#include "engine/core/unicode_text.h"

namespace rirazovar::Shapes {

namespace {

using Point = OutlinePath::Point;

void treeOutline(OutlinePath& path)
{
    // Three overlapping triangles wound the same way, each starting above the base of the one before,
    // then the trunk.
    const Point top[] = {{0.5, 0.0}, {0.75, 0.28}, {0.25, 0.28}};
    const Point middle[] = {{0.5, 0.14}, {0.87, 0.56}, {0.13, 0.56}};
    const Point bottom[] = {{0.5, 0.36}, {1.0, 0.86}, {0.0, 0.86}};
    path.addPolygon(top);
    path.addPolygon(middle);
    path.addPolygon(bottom);
    path.addRectangle({0.41, 0.84}, 0.18, 0.16);
}

void heartOutline(OutlinePath& path)
{
    // Drawn on a box 41 wide and 40 high, symmetric about x = 20.5: the point at the bottom, the
    // notch between the lobes at (20.5, 5.5).
    const auto unit = [](double x, double y) { return Point{x / 41.0, y / 40.0}; };
    struct Curve {
        Point end, control1, control2;
    };
    const Curve curves[] = {
        {{0, 13.5}, {20.5, 40}, {0, 26}},        {{12, 0}, {0, 5.5}, {6.25, 0}},
        {{20.5, 5.5}, {16.5, 0}, {19.25, 2.75}}, {{29, 0}, {21.75, 2.75}, {24.5, 0}},
        {{41, 13.5}, {34.75, 0}, {41, 5.5}},     {{20.5, 40}, {41, 26}, {20.5, 40}},
    };
    path.moveTo(unit(20.5, 40));
    for (const Curve& c : curves)
        path.cubicTo(unit(c.control1.x, c.control1.y), unit(c.control2.x, c.control2.y), unit(c.end.x, c.end.y));
    path.close();
}

// Ten corners alternating between radius 1 and 0.5, starting at the top, normalised to the unit box.
struct Star {
    std::array<Point, 10> corners{};
    double aspect = 1.0;
};

const Star& star()
{
    static const Star computed = [] {
        Star result;
        std::array<Point, 10> raw{};
        for (std::size_t k = 0; k < raw.size(); ++k) {
            const double radius = k % 2 == 0 ? 1.0 : 0.5;
            const double angle = static_cast<double>(k) * std::numbers::pi / 5.0 - std::numbers::pi / 2.0;
            raw[k] = {radius * std::cos(angle), radius * std::sin(angle)};
        }
        const auto [minX, maxX] = std::minmax_element(raw.begin(), raw.end(), [](Point a, Point b) { return a.x < b.x; });
        const auto [minY, maxY] = std::minmax_element(raw.begin(), raw.end(), [](Point a, Point b) { return a.y < b.y; });
        const double width = maxX->x - minX->x, height = maxY->y - minY->y;
        for (std::size_t k = 0; k < raw.size(); ++k)
            result.corners[k] = {(raw[k].x - minX->x) / width, (raw[k].y - minY->y) / height};
        result.aspect = width / height;
        return result;
    }();
    return computed;
}

void starOutline(OutlinePath& path) { path.addPolygon(star().corners); }

}  // namespace

std::span<const Shape> all()
{
    static const std::array<Shape, 3> table{{
        {"tree", "\U0001F384", "tree", 0.82, treeOutline},
        {"heart", "\u2665", "heart", 1.025, heartOutline},
        {"star", "\u2605", "star", star().aspect, starOutline},
    }};
    return table;
}

std::optional<Shape> shape(std::string_view occasion)
{
    for (const Shape& candidate : all())
        if (UnicodeText::canonicallyEqual(candidate.symbol, occasion))
            return candidate;
    return std::nullopt;
}

OutlinePath path(const Shape& shape, double width, double height)
{
    OutlinePath unit;
    shape.outline(unit);
    return unit.scaled(width, height);
}

}  // namespace rirazovar::Shapes
