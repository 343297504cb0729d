#include "engine/print/delivery_window.h"

#include <cmath>
#include <memory>
#include <string_view>
#include <vector>

#include <unicode/dtintrv.h>
#include <unicode/dtitvfmt.h>
#include <unicode/fieldpos.h>
#include <unicode/gregocal.h>
#include <unicode/unistr.h>

#include "engine/core/calendar_day.h"

namespace rirazovar::DeliveryWindow {

namespace {

// ICU counts whole milliseconds since 1970 in a double.
UDate wholeMillisecondsOf(Date date)
{
    return std::floor(std::chrono::duration<double, std::milli>(date.time_since_epoch()).count());
}

Date dateOf(UDate milliseconds)
{
    return Date(std::chrono::duration_cast<Date::duration>(
        std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(milliseconds)))));
}

// The whole numbers of "delivery_days", in order; other elements are skipped.
std::vector<std::int64_t> dayCounts(const JSON& delivery)
{
    std::vector<std::int64_t> counts;
    if (const JSON* days = delivery.find("delivery_days"))
        for (const JSON& element : days->asArray().value_or({}))
            if (const auto count = element.asInt())
                counts.push_back(*count);
    return counts;
}

// "YYYY-MM-DD" as the start of that calendar day in the zone; none for any other text or a day that
// does not exist. Where midnight is skipped by a clock change the day starts at its first valid time.
std::optional<Date> startOfDay(std::string_view text, const icu::TimeZone& zone)
{
    const auto day = isoCalendarDay(text);
    if (!day)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    // The service writes Gregorian dates, whatever calendar the user reads them in.
    icu::GregorianCalendar calendar(zone, status);
    if (U_FAILURE(status))
        return std::nullopt;
    calendar.setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    calendar.clear();
    calendar.set(day->year, day->month - 1, day->day);
    const UDate start = calendar.getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return dateOf(start);
}

std::optional<Date> explicitDate(const JSON& delivery, std::string_view end, const icu::TimeZone& zone)
{
    const JSON* dates = delivery.find("delivery");
    const JSON* written = dates != nullptr ? dates->find(end) : nullptr;
    const auto text = written != nullptr ? written->asStringView() : std::nullopt;
    return text ? startOfDay(*text, zone) : std::nullopt;
}

}  // namespace

Date workingDays(std::int64_t count, Date from, const icu::Calendar& calendar)
{
    if (count <= 0)
        return from;
    const std::unique_ptr<icu::Calendar> running(calendar.clone());
    const UDate start = wholeMillisecondsOf(from);
    UErrorCode status = U_ZERO_ERROR;
    running->setTime(start, status);
    // Day by day, so that each step keeps the time of day across clock changes as the calendar does.
    while (count > 0 && U_SUCCESS(status)) {
        running->add(UCAL_DATE, 1, status);
        if (U_SUCCESS(status) && !running->isWeekend())
            --count;
    }
    // Only a date beyond the calendar's range fails; the walk stops at the last day it reached.
    UErrorCode readStatus = U_ZERO_ERROR;
    const UDate reached = running->getTime(readStatus);
    if (U_FAILURE(readStatus))
        return from;
    // The step from the start in whole milliseconds, so that any finer part of `from` stays.
    return from + std::chrono::duration_cast<Date::duration>(
                      std::chrono::milliseconds(static_cast<std::int64_t>(std::llround(reached - start))));
}

std::optional<Dates> dates(const JSON& delivery, Date from, const icu::Calendar& calendar)
{
    const std::vector<std::int64_t> counts = dayCounts(delivery);
    const bool counted = counts.size() == 2;
    const icu::TimeZone& zone = calendar.getTimeZone();

    std::optional<Date> earliest = explicitDate(delivery, "earliest", zone);
    if (!earliest && counted)
        earliest = workingDays(counts[0], from, calendar);
    std::optional<Date> latest = explicitDate(delivery, "latest", zone);
    if (!latest && counted)
        latest = workingDays(counts[1], from, calendar);
    if (!earliest || !latest)
        return std::nullopt;
    return Dates{*earliest, *latest < *earliest ? *earliest : *latest};
}

std::optional<std::string> text(const JSON& delivery, Date from, const icu::Locale& locale,
                                const icu::Calendar& calendar, const icu::TimeZone& timeZone)
{
    // Worked out in the zone the text is shown in, so that an explicit date keeps its day.
    const std::unique_ptr<icu::Calendar> shown(calendar.clone());
    shown->setTimeZone(timeZone);
    const auto window = dates(delivery, from, *shown);
    if (!window)
        return std::nullopt;

    UErrorCode status = U_ZERO_ERROR;
    icu::Locale formatLocale(locale);
    formatLocale.setKeywordValue("calendar", calendar.getType(), status);
    if (U_FAILURE(status)) {
        formatLocale = locale;
        status = U_ZERO_ERROR;
    }
    const std::unique_ptr<icu::DateIntervalFormat> formatter(
        icu::DateIntervalFormat::createInstance(icu::UnicodeString(u"EEEdMMM"), formatLocale, status));
    if (U_FAILURE(status) || !formatter)
        return std::nullopt;
    formatter->setTimeZone(timeZone);
    const icu::DateInterval interval(wholeMillisecondsOf(window->earliest), wholeMillisecondsOf(window->latest));
    icu::UnicodeString formatted;
    icu::FieldPosition position(icu::FieldPosition::DONT_CARE);
    formatter->format(&interval, formatted, position, status);
    if (U_FAILURE(status))
        return std::nullopt;
    std::string result;
    formatted.toUTF8String(result);
    return result;
}

}  // namespace rirazovar::DeliveryWindow
