#pragma once
// A vector outline made of subpaths: moves, straight lines, cubic Bézier curves and closes. Drawing
// code replays the elements onto its own surface (cairo_move_to, cairo_line_to, cairo_curve_to,
// cairo_close_path), so the outline itself needs no graphics library.
#include <array>
#include <optional>
#include <span>
#include <vector>

namespace rirazovar {

class OutlinePath {
public:
    struct Point {
        double x = 0;
        double y = 0;
        friend bool operator==(const Point&, const Point&) = default;
    };
    struct Box {
        double left = 0;
        double top = 0;
        double right = 0;
        double bottom = 0;
        friend bool operator==(const Box&, const Box&) = default;
    };
    enum class Verb { moveTo, lineTo, cubicTo, close };
    // moveTo and lineTo use points[0]; cubicTo holds control 1, control 2 and the end point in that
    // order; close uses none.
    struct Element {
        Verb verb = Verb::close;
        std::array<Point, 3> points{};
        friend bool operator==(const Element&, const Element&) = default;
    };

    void moveTo(Point point);
    void lineTo(Point point);
    void cubicTo(Point control1, Point control2, Point end);
    void close();
    // A closed subpath through the corners in order.
    void addPolygon(std::span<const Point> corners);
    // A closed subpath from the origin along the top, down the right, back along the bottom.
    void addRectangle(Point origin, double width, double height);

    [[nodiscard]] std::span<const Element> elements() const { return elements_; }
    // A copy with every point multiplied by sx and sy (no translation).
    [[nodiscard]] OutlinePath scaled(double sx, double sy) const;
    // The smallest box holding every point, control points included; none for an empty path.
    [[nodiscard]] std::optional<Box> bounds() const;

private:
    std::vector<Element> elements_;
};

}  // namespace rirazovar
