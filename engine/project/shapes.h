#pragma once
// The background shapes: an occasion that is a single symbol (a Christmas tree, a heart, a star) is
// drawn as a large shape the photo tiles fill. The table is built once and never changes.
#include <optional>
#include <span>
#include <string_view>

#include "engine/imaging/outline_path.h"

namespace rirazovar::Shapes {

struct Shape {
    std::string_view id;      // "tree", "heart" or "star"
    std::string_view symbol;  // the occasion text that selects the shape: one scalar
    std::string_view noun;    // the word for the shape in texts
    double aspect = 1.0;      // natural width ÷ height
    // Adds the outline as closed subpaths in the unit box: x 0 (left) to 1 (right), y 0 (top) to
    // 1 (bottom); it touches all four sides.
    void (*outline)(OutlinePath& path) = nullptr;
};

// Tree, heart, star, in that order.
[[nodiscard]] std::span<const Shape> all();

// The first shape whose symbol is canonically equal to the text; the text must be the symbol alone.
[[nodiscard]] std::optional<Shape> shape(std::string_view occasion);

// The outline scaled to the box from (0, 0) to (width, height). Width and height are independent; a
// caller that wants the natural proportions chooses height = width / aspect.
[[nodiscard]] OutlinePath path(const Shape& shape, double width, double height);

}  // namespace rirazovar::Shapes
