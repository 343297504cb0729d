#include "engine/imaging/outline_path.h"

#include <algorithm>

namespace rirazovar {

namespace {

int pointCount(OutlinePath::Verb verb)
{
    switch (verb) {
    case OutlinePath::Verb::moveTo:
    case OutlinePath::Verb::lineTo: return 1;
    case OutlinePath::Verb::cubicTo: return 3;
    case OutlinePath::Verb::close: return 0;
    }
    return 0;
}

}  // namespace

void OutlinePath::moveTo(Point point) { elements_.push_back({Verb::moveTo, {point, {}, {}}}); }

void OutlinePath::lineTo(Point point) { elements_.push_back({Verb::lineTo, {point, {}, {}}}); }

void OutlinePath::cubicTo(Point control1, Point control2, Point end)
{
    elements_.push_back({Verb::cubicTo, {control1, control2, end}});
}

void OutlinePath::close() { elements_.push_back({Verb::close, {}}); }

void OutlinePath::addPolygon(std::span<const Point> corners)
{
    if (corners.empty())
        return;
    moveTo(corners.front());
    for (const Point& corner : corners.subspan(1))
        lineTo(corner);
    close();
}

void OutlinePath::addRectangle(Point origin, double width, double height)
{
    const Point corners[] = {origin,
                             {origin.x + width, origin.y},
                             {origin.x + width, origin.y + height},
                             {origin.x, origin.y + height}};
    addPolygon(corners);
}

OutlinePath OutlinePath::scaled(double sx, double sy) const
{
    OutlinePath copy = *this;
    for (Element& element : copy.elements_)
        for (int i = 0; i < pointCount(element.verb); ++i) {
            element.points[static_cast<std::size_t>(i)].x *= sx;
            element.points[static_cast<std::size_t>(i)].y *= sy;
        }
    return copy;
}

std::optional<OutlinePath::Box> OutlinePath::bounds() const
{
    std::optional<Box> box;
    for (const Element& element : elements_)
        for (int i = 0; i < pointCount(element.verb); ++i) {
            const Point& p = element.points[static_cast<std::size_t>(i)];
            if (!box)
                box = Box{p.x, p.y, p.x, p.y};
            box->left = std::min(box->left, p.x);
            box->top = std::min(box->top, p.y);
            box->right = std::max(box->right, p.x);
            box->bottom = std::max(box->bottom, p.y);
        }
    return box;
}

}  // namespace rirazovar
