#pragma once
// Small readings of the project's documents that the session's photo operations share: the layout's
// id as edits send it, the photos on its tiles, a manifest's photo by id, and a set of ids as a
// payload's list.
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "engine/core/json.h"

namespace rirazovar::session {

// The layout's "id" of whatever kind, null when it has none: the "layout_id" of most edits.
[[nodiscard]] JSON layoutIDAsFound(const JSON& layout);
// The layout's "id" when it is text, else the empty text.
[[nodiscard]] std::string layoutIDText(const JSON& layout);
// The text ids of the layout's tiles.
[[nodiscard]] std::unordered_set<std::string> tileIDs(const JSON& layout);
// The first record of the manifest's "photos" whose "id" is that text; nullptr when there is none.
[[nodiscard]] const JSON* manifestPhoto(const JSON& manifest, std::string_view id);
// The ids as a list of texts, sorted ascending by code point (the byte order of UTF-8, a set's order).
[[nodiscard]] JSON sortedIDs(const std::set<std::string>& ids);

}  // namespace rirazovar::session
