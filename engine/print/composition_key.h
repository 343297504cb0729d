#pragma once
// The composition key: 64 hexadecimal digits naming one arrangement of a poster (its tiles, paper,
// look, lettering and texts). Every print product records the key of the layout it was made from, so
// the system can tell whether the product still matches the poster.
#include <string>

#include "engine/core/json.h"

namespace rirazovar {

// The SHA-256 of the canonical text of the layout's reproduced members (Renderer::reproducedMembers,
// what a print render of the layout reads); every other member leaves the key unchanged. A layout that
// is not an object keys as an empty one. Never fails.
[[nodiscard]] std::string compositionKey(const JSON& layout);

}  // namespace rirazovar
