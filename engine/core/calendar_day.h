#pragma once
// A day of the calendar as documents write it: "YYYY-MM-DD".
#include <optional>
#include <string_view>

namespace rirazovar {

struct CalendarDay {
    int year = 0;
    int month = 0;
    int day = 0;
    friend bool operator==(const CalendarDay&, const CalendarDay&) = default;
};

// The day a text names when it is exactly "YYYY-MM-DD" in ASCII digits and the day exists in the
// Gregorian calendar (months of their lengths, February 29 in leap years only); none otherwise.
[[nodiscard]] std::optional<CalendarDay> isoCalendarDay(std::string_view text);

}  // namespace rirazovar
