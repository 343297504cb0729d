#pragma once
// Unicode operations on UTF-8 texts, through ICU.
#include <cstddef>
#include <string>
#include <string_view>

namespace rirazovar::UnicodeText {

// Canonical equivalence: equal when the two texts differ at most in composed versus decomposed
// spelling of the same characters (é as one scalar or as e and a combining accent).
[[nodiscard]] bool canonicallyEqual(std::string_view a, std::string_view b);

// The text in normalisation form C.
[[nodiscard]] std::string nfc(std::string_view text);

// The text in normalisation form KD (compatibility decomposition): ligatures split, accents apart.
[[nodiscard]] std::string nfkd(std::string_view text);

// Full case mappings of the fixed locale "en_US_POSIX", the same on every machine whatever the
// user's language ("ß" becomes "SS"; no Turkish dotted I).
[[nodiscard]] std::string uppercased(std::string_view text);
[[nodiscard]] std::string lowercased(std::string_view text);

// The first `count` user-perceived characters (extended grapheme clusters) of a text: "é" spelled as
// e and a combining accent is one character, and so is CR LF. The whole text when it is shorter.
[[nodiscard]] std::string_view leadingCharacters(std::string_view text, std::size_t count);

}  // namespace rirazovar::UnicodeText
