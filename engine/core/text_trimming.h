#pragma once
// The one trimming rule of the engine.
#include <string>
#include <string_view>

namespace rirazovar {

// The text without leading and trailing scalars that have the Unicode White_Space property or lie in
// U+001C..U+001F; inner characters stay.
[[nodiscard]] std::string stripped(std::string_view text);

}  // namespace rirazovar
