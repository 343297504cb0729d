#pragma once
// The alpha of a photo tile (rounded corners, cut to the occasion) and the 8-bit blend that lays
// coverage onto the poster: t = canvas × (255 − a) + colour × a + 128, result (t + (t >> 8)) >> 8.
#include <array>
#include <cstdint>
#include <span>

#include "engine/imaging/pillow_image.h"

namespace rirazovar::Renderer {

// The corner radius of the tiles on a poster of this width in pixels: 2 pixels per 2400, rounded to
// the nearest (ties to even), at least 1.
[[nodiscard]] std::int64_t cornerRadius(std::int64_t posterWidth);

// The rounded-corner alpha of a w × h tile: 255 but for the corner pixels whose centres lie outside
// the quarter circles of the radius. No anti-aliasing; a radius of 1 clears nothing.
[[nodiscard]] PillowImage cornerMask(std::int64_t width, std::int64_t height, std::int64_t radius);

// A tile's alpha cut by a coverage mask with the tile's top left at (x, y): points outside the mask
// count as 0, full coverage keeps the alpha, other coverage m scales a to ⌊a × m / 255⌋. The pixels
// are copied only when something changes, so a cached alpha stays as it was.
[[nodiscard]] PillowImage clip(const PillowImage& alpha, const PillowImage& mask, std::int64_t x, std::int64_t y);

// Blends one colour onto a 3-band canvas through a 1-band coverage bitmap whose top left lies at
// (x, y); coverage 0 and the parts outside the canvas leave it unchanged.
void blendCoverage(PillowImage& canvas, const PillowImage& coverage, std::int64_t x, std::int64_t y,
                   std::array<std::uint8_t, 3> colour);

// Lays a 3-band (or 1-band) tile onto the canvas with its top left at (x, y) through its alpha
// (the tile's size): 255 copies, 0 leaves the canvas, others blend. Parts outside the canvas are skipped.
void layTile(PillowImage& canvas, const PillowImage& tile, const PillowImage& alpha, std::int64_t x, std::int64_t y);

// The canvas rows [top, bottom) of layTile(canvas, tile, clip(alpha, *mask, x, y), x, y), or of
// layTile(canvas, tile, alpha, x, y) without a mask, with the cut made pixel by pixel as the tile is
// laid. Calls for disjoint row ranges may run at once; pixels is the canvas's, taken once by the caller.
void layTileRows(std::span<std::uint8_t> pixels, std::int64_t canvasWidth, std::int64_t canvasHeight,
                 const PillowImage& tile, const PillowImage& alpha, const PillowImage* mask, std::int64_t x,
                 std::int64_t y, std::int64_t top, std::int64_t bottom);

}  // namespace rirazovar::Renderer
