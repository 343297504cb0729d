#pragma once
// The composition key: 64 hexadecimal digits naming one arrangement of a poster (its tiles, paper,
// palette, lettering and texts). Every print product records the key of the layout it was made from,
// so the system can tell whether the product still matches the poster.
#include <string>

#include "engine/core/json.h"

namespace rirazovar {

// The SHA-256 of the canonical text of the layout's composition members: the tiles, paper, palette,
// texts, number background, excluded and pinned photos (null when missing), and the title, occasion,
// lettering, background, text and caption styles, name size, grid and mosaic style when set. Every
// other member, the orientation and the tile count asked for among them, leaves the key unchanged. A
// layout that is not an object keys as an empty one. Never fails.
[[nodiscard]] std::string compositionKey(const JSON& layout);

}  // namespace rirazovar
