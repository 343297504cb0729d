#include "app/studio/drawer/photo_date_text.h"

#include <memory>

#include <unicode/datefmt.h>
#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "app/base/localized.h"
#include "app/base/qt_text.h"
#include "engine/core/unicode_text.h"

namespace rirazovar {

namespace {

std::optional<int> digits(std::string_view text)
{
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

bool isLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// The day as ICU's time: midnight UTC of that day in the Gregorian calendar (with its switch from the
// Julian one in 1582, as the formats of the Gregorian locales have it, so that every day reads back).
std::optional<UDate> udateOf(CalendarDay day)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::GregorianCalendar calendar(icu::TimeZone::getGMT()->clone(), icu::Locale("en_US_POSIX"), status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar.clear();
    calendar.set(day.year, day.month - 1, day.day);
    const UDate time = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return time;
}

}  // namespace

std::optional<CalendarDay> calendarDayOf(std::string_view text)
{
    const std::string_view head = UnicodeText::leadingCharacters(text, 10);
    if (head.size() != 10 || head[4] != '-' || head[7] != '-')
        return std::nullopt;
    const auto year = digits(head.substr(0, 4));
    const auto month = digits(head.substr(5, 2));
    const auto day = digits(head.substr(8, 2));
    if (!year || !month || !day || *year < 1 || *month < 1 || *month > 12 || *day < 1)
        return std::nullopt;
    static constexpr int monthLengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const int length = *month == 2 && isLeapYear(*year) ? 29 : monthLengths[*month - 1];
    if (*day > length)
        return std::nullopt;
    return CalendarDay{*year, *month, *day};
}

std::unique_ptr<icu::DateFormat> mediumDateFormat()
{
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kMedium, icu::Locale::getDefault()));
    // Days are given as midnight UTC, so a formatter in UTC writes the day itself.
    if (format != nullptr)
        format->adoptTimeZone(icu::TimeZone::getGMT()->clone());
    return format;
}

std::optional<QString> mediumDateText(CalendarDay day, const icu::DateFormat& format)
{
    const auto time = udateOf(day);
    if (!time)
        return std::nullopt;
    icu::UnicodeString formatted;
    format.format(*time, formatted);
    return qtextOfIcu(formatted);
}

QString photoDateText(const JSON& record)
{
    const JSON* date = record.find("date");
    const auto text = date != nullptr ? date->asStringView() : std::nullopt;
    const auto day = text ? calendarDayOf(*text) : std::nullopt;
    // The user's locale is ICU's default one, read at each call.
    const auto format = day ? mediumDateFormat() : nullptr;
    const auto written = format ? mediumDateText(*day, *format) : std::nullopt;
    return written.value_or(ui::localized("Date unknown"));
}

}  // namespace rirazovar
