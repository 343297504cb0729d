#pragma once
// The engine's vector outlines as Qt paths, filled with the non-zero rule as glyphs and shapes expect.
#include <QPainterPath>

#include "engine/imaging/outline_path.h"

namespace rirazovar {

[[nodiscard]] QPainterPath painterPath(const OutlinePath& outline);
// Appends the outline's subpaths to an existing path.
void appendOutline(QPainterPath& path, const OutlinePath& outline);

}  // namespace rirazovar
