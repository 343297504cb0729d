#pragma once
// The poster's lettering: the name line above the occasion, the caption below it and the small line
// below the caption. With a lettering style the lines sit around the occasion's band, sized, spaced
// and fitted from the style; without one the typography's fonts draw them at fixed places of a
// 2400 × 1697 reference page.
#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>
#include <vector>

#include "engine/composition/layout_fonts.h"
#include "engine/composition/poster_colours.h"
#include "engine/composition/shaped_line.h"
#include "engine/composition/text_line.h"
#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"
#include "engine/project/text_style.h"

namespace rirazovar::Renderer {

struct PlacedLine {
    enum class Role { name, caption, small };
    Role role = Role::name;
    ShapedLine line;
    double baseline = 0;  // pixels from the top of the canvas
};

// The rows of a one-band mask that hold a value of 128 or more: the first, and one past the last.
// None when no row does.
[[nodiscard]] std::optional<std::pair<double, double>> letteringBand(const PillowImage& mask);

// The band of a style's lettering in output pixels: that of the band mask scaled to the output
// height, or rows 235 to 1355 of a 1697-row page where the mask has none or there is no mask.
[[nodiscard]] std::pair<double, double> letteringBandOf(const std::optional<PillowImage>& bandMask,
                                                        std::int64_t height);

// The name, caption and small lines of the poster text ("title", "caption", "years") that are not
// empty, in that order, sized from the style for a W × H poster, fitted to their widest and placed
// around the band (top and bottom in output pixels) with the ink kept 4 % of H from the edges.
// Throws EngineError "Font not found: <file>" for a face that cannot be loaded.
[[nodiscard]] std::vector<PlacedLine> placeLines(const JSON& text, const TextStyle& style, double top, double bottom,
                                                 std::int64_t width, std::int64_t height,
                                                 const std::filesystem::path& assets);

// Draws a placed line centred across the canvas in a colour; a line without ink draws nothing.
void drawPlacedLine(PillowImage& canvas, const PlacedLine& placed, std::array<std::uint8_t, 3> colour);

// The coverage of a measured line: (xMax − xMin + 2) × (yMax − yMin) pixels, the baseline yMax rows
// from the top, the glyphs moved right by offset (a fraction of a pixel).
[[nodiscard]] PillowImage drawTextLine(const Layout::TextLine& line, double offset);

// The lettering without a style: the title in capitals letter by letter at row 87, the caption
// centred at row 1454 (made smaller when wider than 90 % of the canvas), the years letter by letter
// at row 1546, all on a 2400 × 1697 page scaled by sx and sy. The title and caption are drawn in
// the ink colour, the years in the accent. Throws EngineError "Font not found: <file>".
void drawTypographyLettering(PillowImage& canvas, double sx, double sy, const JSON& text, const Layout::Fonts& fonts,
                             const PosterColours& colours);

}  // namespace rirazovar::Renderer
