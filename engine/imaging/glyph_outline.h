#pragma once
// A glyph of a font as a vector outline, for any drawing code to fill: the lettering's Cairo paths and
// the application's own painted text alike.
#include <cstdint>

#include "engine/imaging/font.h"
#include "engine/imaging/outline_path.h"

namespace rirazovar {

// Adds the glyph's outline, unhinted, at the font's size with its origin at (x, baseline) and y growing
// downward; each contour becomes one closed subpath. A glyph without an outline adds nothing.
void appendGlyphOutline(OutlinePath& path, const Font& font, std::uint32_t glyph, double x, double baseline);

}  // namespace rirazovar
