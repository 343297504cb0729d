#pragma once
// The one trimming rule of the engine, and the scan it is built on for rules of other callers.
#include <cstddef>
#include <string>
#include <string_view>

namespace rirazovar {

// The text without leading and trailing scalars that have the Unicode White_Space property or lie in
// U+001C..U+001F; inner characters stay.
[[nodiscard]] std::string stripped(std::string_view text);

// White space and line breaks: the separators (Zs, Zl, Zp), tab to carriage return, and next line. The
// rule for what a person typed (names, notes); unlike stripped() it keeps U+001C..U+001F.
[[nodiscard]] bool isSpaceOrLineBreak(char32_t c);

// The space separators (Zs) and the tab, not line breaks: the rule for the order form's typed entries.
[[nodiscard]] bool isSpaceSeparatorOrTab(char32_t c);

// The part of the text between the leading and the trailing scalars for which isTrimmed holds.
[[nodiscard]] std::string_view trimmedBy(std::string_view text, bool (*isTrimmed)(char32_t));

// What a person typed for a service that takes at most `limit` characters: trimmed of white space and
// line breaks (isSpaceOrLineBreak), then cut to its first `limit` user-perceived characters.
[[nodiscard]] std::string trimmedAndCut(std::string_view text, std::size_t limit);

}  // namespace rirazovar
