#pragma once
// When a printed poster arrives: the earliest and latest delivery dates of a quote option, worked out
// from the dates the shop service writes or from its counts of working days, and the short date range
// the order panel shows after "Arrives".
//
// The delivery description of a quote option is an object with
//   "delivery_days": [earliest, latest]  working days after the order date (only exactly two whole numbers)
//   "delivery": {"earliest": "2025-03-14", "latest": "2025-03-18"}  explicit calendar dates
// Each end takes its explicit date when it has one and falls back on its count on its own.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include "engine/core/json.h"

namespace rirazovar::DeliveryWindow {

using Date = std::chrono::system_clock::time_point;

struct Dates {
    Date earliest;
    Date latest;  // never before earliest
    friend bool operator==(const Dates&, const Dates&) = default;
};

// The date `count` working days after `from`, at the same time of day: the start day itself never
// counts, and neither do the calendar's weekend days (there are no public holidays). A count of 0 or
// less gives `from` unchanged.
[[nodiscard]] Date workingDays(std::int64_t count, Date from, const icu::Calendar& calendar);

// The delivery window of a quote option ordered at `from`; none when either end is unknown. An
// explicit date is the start of that day in the calendar's time zone; a latest date before the
// earliest is raised to it.
[[nodiscard]] std::optional<Dates> dates(const JSON& delivery, Date from, const icu::Calendar& calendar);

// The window as the locale writes a short range of weekday, day and month ("Wed, Mar 12 – Fri, Mar 14"),
// one date when both ends fall on the same day; none when the window is unknown. The dates are worked
// out in the calendar's system and weekend with the given time zone, so an explicit date is shown as
// the day it names.
[[nodiscard]] std::optional<std::string> text(const JSON& delivery, Date from, const icu::Locale& locale,
                                              const icu::Calendar& calendar, const icu::TimeZone& timeZone);

}  // namespace rirazovar::DeliveryWindow
