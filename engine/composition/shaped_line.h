#pragma once
// A line of text shaped in one font with HarfBuzz: kerning and the font's ligatures (switched off
// when the line is tracked), fractional positions, and the ink box of its glyphs.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "engine/imaging/font.h"
#include "engine/imaging/outline_path.h"

namespace rirazovar {

struct ShapedLine {
    using Point = OutlinePath::Point;
    // y grows upward from the baseline.
    struct Box {
        double minX = 0;
        double minY = 0;
        double maxX = 0;
        double maxY = 0;
        friend bool operator==(const Box&, const Box&) = default;
    };

    Font font;                           // the font the line was shaped with and is drawn with
    std::vector<std::uint16_t> glyphs;   // every run of the line, in order
    std::vector<Point> positions;        // each glyph's origin from the line's origin, tracking included
    double width = 0;                    // the advances plus the tracking between glyphs
    std::optional<Box> ink;              // the union of the glyph boxes; none when nothing shows

    // Shapes UTF-8 text; tracking (pixels) is added after every glyph but the last.
    ShapedLine(std::string_view text, Font font, double tracking);
};

}  // namespace rirazovar
