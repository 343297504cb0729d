#pragma once
// The one rule for names that come from outside and are kept to be shown again: the name of a file a
// user or a friend adds, of an item of an iCloud album. Such a name may hold line breaks and other
// control characters, which would break the line of a card or a list that shows it.
#include <string>
#include <string_view>

namespace rirazovar {

// The name with every control character (U+0000 to U+001F, U+007F to U+009F) and every line or
// paragraph separator (U+2028, U+2029) replaced by one space; everything else stays as it is, bytes
// that are no UTF-8 included.
[[nodiscard]] std::string storedName(std::string_view name);

// A text that someone else's file asks to show, such as the title of a show package: storedName's
// replacements, and also every explicit bidirectional embedding, override and isolate (U+202A to
// U+202E, U+2066 to U+2069) replaced by one space, so that the text cannot turn itself or what stands
// beside it around ("evil" shown as "live"). The marks (U+200E, U+200F) stay: they reorder nothing.
[[nodiscard]] std::string shownText(std::string_view text);

// True when shownText leaves the text as it is: it holds none of the characters that rule replaces.
[[nodiscard]] bool isShownText(std::string_view text);

}  // namespace rirazovar
