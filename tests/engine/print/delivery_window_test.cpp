#include "engine/print/delivery_window.h"

#include <memory>
#include <string>

#include <gtest/gtest.h>

namespace rirazovar {
namespace {

using DeliveryWindow::Date;
using DeliveryWindow::Dates;

std::unique_ptr<icu::Calendar> calendarIn(const char* zone, const char* locale)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::TimeZone::createTimeZone(zone), icu::Locale(locale), status));
    EXPECT_TRUE(U_SUCCESS(status)) << zone << " " << locale;
    return calendar;
}

// A wall-clock time in the calendar's zone.
struct Local {
    int year, month, day, hour = 0, minute = 0;
};

Date at(const icu::Calendar& calendar, Local local)
{
    const std::unique_ptr<icu::Calendar> c(calendar.clone());
    c->clear();
    c->set(local.year, local.month - 1, local.day, local.hour, local.minute);
    UErrorCode status = U_ZERO_ERROR;
    const UDate milliseconds = c->getTime(status);
    EXPECT_TRUE(U_SUCCESS(status));
    return Date(std::chrono::duration_cast<Date::duration>(
        std::chrono::milliseconds(static_cast<std::int64_t>(milliseconds))));
}

std::string localText(const icu::Calendar& calendar, Date date)
{
    const std::unique_ptr<icu::Calendar> c(calendar.clone());
    UErrorCode status = U_ZERO_ERROR;
    c->setTime(std::chrono::duration<double, std::milli>(date.time_since_epoch()).count(), status);
    char text[40];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", c->get(UCAL_YEAR, status), c->get(UCAL_MONTH, status) + 1,
                  c->get(UCAL_DATE, status), c->get(UCAL_HOUR_OF_DAY, status), c->get(UCAL_MINUTE, status));
    return text;
}

// ICU puts thin or narrow no-break spaces around the range's dash, depending on its version.
std::string plainSpaced(std::string text)
{
    for (const std::string_view space : {"\u202f", "\u00a0", "\u2009"})
        for (auto at = text.find(space); at != std::string::npos; at = text.find(space))
            text.replace(at, space.size(), " ");
    return text;
}

TEST(DeliveryWindow, WorkingDaysSkipTheCalendarsWeekend)
{
    const struct {
        const char* zone;
        const char* locale;
        Local from;
        std::int64_t count;
        Local expected;
    } cases[] = {
        {"Europe/Amsterdam", "en_GB", {2024, 3, 8, 10, 30}, 1, {2024, 3, 11, 10, 30}},   // Friday → Monday
        {"Europe/Amsterdam", "en_GB", {2024, 3, 8, 10, 30}, 5, {2024, 3, 15, 10, 30}},   // → next Friday
        {"Europe/Amsterdam", "en_GB", {2024, 3, 9, 10, 30}, 1, {2024, 3, 11, 10, 30}},   // Saturday → Monday
        {"Europe/Amsterdam", "en_GB", {2024, 3, 10, 23, 59}, 1, {2024, 3, 11, 23, 59}},  // Sunday → Monday
        {"Europe/Amsterdam", "en_GB", {2024, 3, 8, 10, 30}, 10, {2024, 3, 22, 10, 30}},
        // Clocks go forward on Sunday 31 March; the time of day stays.
        {"Europe/Amsterdam", "en_GB", {2024, 3, 29, 10, 0}, 1, {2024, 4, 1, 10, 0}},
        {"America/New_York", "en_US", {2024, 3, 8, 17, 0}, 1, {2024, 3, 11, 17, 0}},
        // A Friday and Saturday weekend: Thursday → Sunday.
        {"Asia/Jerusalem", "he_IL", {2024, 3, 7, 9, 0}, 1, {2024, 3, 10, 9, 0}},
    };
    for (const auto& c : cases) {
        const auto calendar = calendarIn(c.zone, c.locale);
        const Date result = DeliveryWindow::workingDays(c.count, at(*calendar, c.from), *calendar);
        EXPECT_EQ(localText(*calendar, result), localText(*calendar, at(*calendar, c.expected)))
            << c.zone << " " << c.locale << " from " << localText(*calendar, at(*calendar, c.from)) << " + "
            << c.count;
    }
}

TEST(DeliveryWindow, WorkingDaysKeepTheStartsExactTime)
{
    const auto calendar = calendarIn("Europe/Amsterdam", "en_GB");
    const Date friday = at(*calendar, {2024, 3, 8, 10, 30}) + std::chrono::microseconds(123457);
    for (const std::int64_t count : {0, -1, -5})
        EXPECT_EQ(DeliveryWindow::workingDays(count, friday, *calendar), friday) << count;
    EXPECT_EQ(DeliveryWindow::workingDays(1, friday, *calendar) - friday, std::chrono::hours(72));
}

TEST(DeliveryWindow, ExplicitAndCountedEnds)
{
    const auto calendar = calendarIn("Europe/Amsterdam", "en_GB");
    const Date ordered = at(*calendar, {2024, 3, 8, 10, 30});  // a Friday
    const auto local = [&](Local l) { return at(*calendar, l); };
    const Date wednesday = local({2024, 3, 13, 10, 30}), friday = local({2024, 3, 15, 10, 30});
    const struct {
        const char* description;
        std::optional<Dates> expected;
    } cases[] = {
        {R"({"delivery_days": [3, 5]})", Dates{wednesday, friday}},
        {R"({"delivery_days": [3.0, "x", 5, null]})", Dates{wednesday, friday}},
        {R"({"delivery_days": [3]})", std::nullopt},
        {R"({"delivery_days": [3, 5, 7]})", std::nullopt},
        {R"({"delivery_days": [3, "5"]})", std::nullopt},
        {R"({"delivery_days": [3, 5.5]})", std::nullopt},
        {R"({"delivery_days": "3-5"})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"delivery_days": [5, 3]})", Dates{friday, friday}},
        {R"({"delivery_days": [-1, 0]})", Dates{ordered, ordered}},
        // Explicit dates are the start of the written day, with or without counts.
        {R"({"delivery": {"earliest": "2024-03-14", "latest": "2024-03-18"}})",
         Dates{local({2024, 3, 14}), local({2024, 3, 18})}},
        {R"({"delivery": {"earliest": "2024-03-18", "latest": "2024-03-14"}})",
         Dates{local({2024, 3, 18}), local({2024, 3, 18})}},
        {R"({"delivery": {"earliest": "2024-03-14"}, "delivery_days": [3, 5]})", Dates{local({2024, 3, 14}), friday}},
        {R"({"delivery": {"latest": "2024-03-20"}, "delivery_days": [3, 5]})", Dates{wednesday, local({2024, 3, 20})}},
        {R"({"delivery": {"earliest": "2024-03-14"}})", std::nullopt},
        // Anything but a valid year-month-day falls back on the counts.
        {R"({"delivery": {"earliest": "2024/03/14"}, "delivery_days": [3, 5]})", Dates{wednesday, friday}},
        {R"({"delivery": {"earliest": "2024-3-14"}, "delivery_days": [3, 5]})", Dates{wednesday, friday}},
        {R"({"delivery": {"earliest": "2024-02-30"}, "delivery_days": [3, 5]})", Dates{wednesday, friday}},
        {R"({"delivery": {"earliest": "2024-03-14T00:00:00Z"}, "delivery_days": [3, 5]})", Dates{wednesday, friday}},
        {R"({"delivery": {"earliest": 20240314}, "delivery_days": [3, 5]})", Dates{wednesday, friday}},
        {R"({"delivery": "2024-03-14", "delivery_days": [3, 5]})", Dates{wednesday, friday}},
        {R"({"delivery": {"earliest": "2024-02-29", "latest": "2024-02-29"}})",
         Dates{local({2024, 2, 29}), local({2024, 2, 29})}},
    };
    for (const auto& c : cases) {
        const auto window = DeliveryWindow::dates(JSON::parse(c.description), ordered, *calendar);
        ASSERT_EQ(window.has_value(), c.expected.has_value()) << c.description;
        if (window) {
            EXPECT_EQ(localText(*calendar, window->earliest) + " to " + localText(*calendar, window->latest),
                      localText(*calendar, c.expected->earliest) + " to " + localText(*calendar, c.expected->latest))
                << c.description;
        }
    }
}

TEST(DeliveryWindow, TextIsTheLocalesShortRange)
{
    const auto calendar = calendarIn("Europe/Amsterdam", "en_GB");
    const Date ordered = at(*calendar, {2024, 3, 8, 10, 30});  // a Friday
    const struct {
        const char* locale;
        const char* description;
        std::optional<std::string> text;
    } cases[] = {
        {"en_US", R"({"delivery_days": [3, 5]})", "Wed, Mar 13 – Fri, Mar 15"},
        {"en_US", R"({"delivery_days": [3, 3]})", "Wed, Mar 13"},
        {"en_US", R"({"delivery_days": [14, 16]})", "Thu, Mar 28 – Mon, Apr 1"},
        {"en_US", R"({"delivery": {"earliest": "2024-03-13"}, "delivery_days": [3, 3]})", "Wed, Mar 13"},
        {"en_US", R"({"delivery_days": [3]})", std::nullopt},
        {"de_DE", R"({"delivery_days": [3, 5]})", "Mi., 13. – Fr., 15. März"},
        {"en_GB", R"({"delivery_days": [3, 5]})", "Wed 13 – Fri 15 Mar"},
    };
    for (const auto& c : cases) {
        auto text = DeliveryWindow::text(JSON::parse(c.description), ordered, icu::Locale(c.locale), *calendar,
                                         calendar->getTimeZone());
        if (text)
            text = plainSpaced(*text);
        EXPECT_EQ(text, c.text) << c.locale << " " << c.description;
    }
}

TEST(DeliveryWindow, AnExplicitDateIsShownAsTheDayItNamesInEveryZone)
{
    const char* description = R"({"delivery": {"earliest": "2024-03-13", "latest": "2024-03-15"}})";
    const char* oneDay = R"({"delivery": {"earliest": "2024-09-08", "latest": "2024-09-08"}})";
    const struct {
        const char* calendarZone;
        const char* shownZone;
        const char* description;
        const char* text;
    } cases[] = {
        {"America/Los_Angeles", "America/Los_Angeles", description, "Wed, Mar 13 – Fri, Mar 15"},
        {"Pacific/Honolulu", "Pacific/Honolulu", description, "Wed, Mar 13 – Fri, Mar 15"},
        {"UTC", "UTC", description, "Wed, Mar 13 – Fri, Mar 15"},
        {"Asia/Tokyo", "Asia/Tokyo", description, "Wed, Mar 13 – Fri, Mar 15"},
        {"Pacific/Kiritimati", "Pacific/Kiritimati", description, "Wed, Mar 13 – Fri, Mar 15"},
        // A calendar of another zone than the one shown.
        {"Pacific/Kiritimati", "America/Los_Angeles", description, "Wed, Mar 13 – Fri, Mar 15"},
        // Midnight does not exist on that day: the day starts at one o'clock.
        {"America/Santiago", "America/Santiago", oneDay, "Sun, Sep 8"},
    };
    for (const auto& c : cases) {
        const auto calendar = calendarIn(c.calendarZone, "en_US");
        const std::unique_ptr<icu::TimeZone> shown(icu::TimeZone::createTimeZone(c.shownZone));
        const Date ordered = at(*calendar, {2024, 3, 8, 12, 0});
        const auto text =
            DeliveryWindow::text(JSON::parse(c.description), ordered, icu::Locale("en_US"), *calendar, *shown);
        ASSERT_TRUE(text) << c.calendarZone << " shown in " << c.shownZone;
        EXPECT_EQ(plainSpaced(*text), c.text) << c.calendarZone << " shown in " << c.shownZone;
    }
}

}  // namespace
}  // namespace rirazovar
