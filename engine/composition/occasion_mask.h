#pragma once
// The occasion mask: the poster's number, word or symbol as a one-band 8-bit image of the canvas,
// white (255) inside the occasion on black, anti-aliased, sized and placed in the occasion band. Every
// later step of the layout covers its white area with tiles.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/imaging/pillow_image.h"
#include "engine/project/poster_tables.h"

namespace rirazovar::Layout {

// The band measures and the glyph size are those of the paper's preview canvas (long side 2400)
// times scale. Without a canvas the canvas is the paper's preview canvas. A symbol with a background
// shape is drawn as that shape and needs no font; a number or word is drawn with the typography's
// numeral font. Throws EngineError for an invalid occasion, for an unknown typography of a text
// occasion, and "Font not found: <file>" when the numeral font cannot be read.
[[nodiscard]] PillowImage mask(std::string_view text, std::string_view typography,
                               const std::filesystem::path& assets, double scale,
                               std::optional<Engine::Size> canvas, std::string_view paper, bool portrait);

// The number of Unicode scalars of a (valid, cleaned) occasion: the row of the band table.
[[nodiscard]] std::int64_t scalarCount(std::string_view occasion);

}  // namespace rirazovar::Layout
