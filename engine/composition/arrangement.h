#pragma once
// Which photo goes into which cell. The placement is deterministic for a set of photos and cells and
// spreads the photos so that neighbouring tiles differ in day and colour. The edge fills extend a
// fitted mosaic over the rim of the occasion with repeats of placed photos, far from their copies.
#include <string>
#include <utility>
#include <vector>

#include "engine/composition/grid.h"
#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"

namespace rirazovar::Layout {

// Pairs of a cell and the photo record placed in it.
using Placement = std::vector<std::pair<Cell, JSON>>;

// One pair per cell, in the order of the cells. The order of the photos plays no part: they are taken
// in the order of the SHA-256 digests of their ids. With fewer photos than cells the last cells stay
// empty (the placement is shorter).
[[nodiscard]] Placement arrange(const std::vector<JSON>& photos, const std::vector<Cell>& cells);

// The cells of the placement's grid that the occasion covers less than half but at least two columns'
// worth, each with a repeat of a placed photo; the placement itself is not part of the result.
[[nodiscard]] Placement fills(const Placement& placement, const PillowImage& mask);

// The arrangement key of a photo: the SHA-256 digest of its "id" text.
[[nodiscard]] std::string arrangementKey(const JSON& photo);

// max(0, 65 − distance) / 65 of the photos' average colours: 1 for equal colours, 0 from 65 apart,
// and 1 when either has no colour.
[[nodiscard]] double colourCloseness(const JSON& a, const JSON& b);

}  // namespace rirazovar::Layout
