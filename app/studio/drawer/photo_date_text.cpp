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
    const auto day = isoCalendarDay(UnicodeText::leadingCharacters(text, 10));
    if (!day || day->year < 1)
        return std::nullopt;
    return day;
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
