#pragma once
// One line of glyphs measured in whole pixels: one glyph per character at its rounded advance, with
// no kerning, ligatures or tracking, and the ink box around it.
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/imaging/font.h"
#include "engine/imaging/outline_path.h"

typedef struct _cairo cairo_t;

namespace rirazovar::Layout {

struct TextLine {
    Font font;                          // the font the line was shaped with
    std::vector<std::uint32_t> glyphs;  // one per character, in text order
    std::vector<std::int64_t> pen;      // x of each glyph's origin; the first is 0
    std::int64_t advance = 0;           // the pen after the last glyph
    // The ink and pen extent from the line's origin, y growing upward. The box always holds the
    // origin, and xMax is at least advance.
    std::int64_t xMin = 0;
    std::int64_t xMax = 0;
    std::int64_t yMin = 0;
    std::int64_t yMax = 0;

    // Shapes UTF-8 text. A character the font lacks is kept as the font's missing glyph.
    TextLine(std::string_view text, Font font);

    // Fills the glyph outlines (non-zero winding) with the context's source, the top left of the ink
    // box at the context's origin: on a surface of the ink box's size the ink fills it.
    void draw(cairo_t* context) const;
};

// Adds a glyph's outline, unhinted, to the context's path with its origin at (x, baseline) of the
// context's space (y down). A glyph without an outline adds nothing.
void appendGlyphOutline(cairo_t* context, const Font& font, std::uint32_t glyph, double x, double baseline);

// Adds the outline's subpaths to the context's path, in the context's space.
void addOutline(cairo_t* context, const OutlinePath& path);

}  // namespace rirazovar::Layout
