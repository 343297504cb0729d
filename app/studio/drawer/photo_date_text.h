#pragma once
// The date line of a photo record, shared by the drawer and the canvas's tooltips.
#include <QString>
#include <memory>
#include <optional>
#include <string_view>

#include <unicode/datefmt.h>

#include "engine/core/calendar_day.h"
#include "engine/core/json.h"

namespace rirazovar {

// The day the first 10 characters of a text name when they are exactly "yyyy-MM-dd" in ASCII digits
// and make a date of the Gregorian calendar (year 1 to 9999); none otherwise.
[[nodiscard]] std::optional<CalendarDay> calendarDayOf(std::string_view text);

// A formatter of days in the medium date style of ICU's default locale (the interface language with
// the user's region), without a time; none when ICU cannot make one. Not to be shared between threads.
[[nodiscard]] std::unique_ptr<icu::DateFormat> mediumDateFormat();
// The day written by such a formatter ("Jul 14, 2021", "14.07.2021"); none when ICU cannot write it.
[[nodiscard]] std::optional<QString> mediumDateText(CalendarDay day, const icu::DateFormat& format);

// The record's "date" (a string) as its day in the medium date style of the user's locale, without a
// time ("Jul 14, 2021", "14.07.2021"); the localized "Date unknown" when there is no such string or
// it names no day.
[[nodiscard]] QString photoDateText(const JSON& record);

}  // namespace rirazovar
