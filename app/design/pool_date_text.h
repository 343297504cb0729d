#pragma once
// The date a tile of the Photos tab shows: the day of a photo's "date" text in the medium date style of
// the user's locale, as the drawer shows it ("Jul 14, 2021"). A grid redraws thousands of tiles, so each
// day is written once for the whole process: the text is kept under the date's first ten characters
// (a timestamp of the same day shares the entry) and the formatter is made once.
#include <QString>
#include <cstddef>
#include <string_view>

namespace rirazovar {

// The day of a "date" text whose first ten characters are exactly yyyy-MM-dd; the localised "Date
// unknown" for any other text, the empty one included. The kept texts belong to the GUI thread; a call
// from another thread writes its own text and keeps nothing.
[[nodiscard]] QString poolDateText(std::string_view date);
// How many days have been written and kept so far.
[[nodiscard]] std::size_t poolDateTextsKept();

}  // namespace rirazovar
