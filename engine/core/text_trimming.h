#pragma once
// The one trimming rule of the engine, and the scan it is built on for rules of other callers.
#include <string>
#include <string_view>

namespace rirazovar {

// The text without leading and trailing scalars that have the Unicode White_Space property or lie in
// U+001C..U+001F; inner characters stay.
[[nodiscard]] std::string stripped(std::string_view text);

// The part of the text between the leading and the trailing scalars for which isTrimmed holds.
[[nodiscard]] std::string_view trimmedBy(std::string_view text, bool (*isTrimmed)(char32_t));

}  // namespace rirazovar
