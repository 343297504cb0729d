#include <gtest/gtest.h>

#include "engine/core/calendar_day.h"

namespace rirazovar {
namespace {

TEST(IsoCalendarDay, ReadsExistingDaysOfExactlyTenCharacters)
{
    const struct {
        const char* text;
        std::optional<CalendarDay> day;
    } cases[] = {
        {"2021-07-14", CalendarDay{2021, 7, 14}},
        {"2021-12-31", CalendarDay{2021, 12, 31}},
        {"2020-02-29", CalendarDay{2020, 2, 29}},  // every fourth year is a leap year
        {"2000-02-29", CalendarDay{2000, 2, 29}},  // and every fourth century
        {"1900-02-29", std::nullopt},              // but no other century
        {"2021-02-29", std::nullopt},
        {"2021-04-31", std::nullopt},
        {"2021-04-30", CalendarDay{2021, 4, 30}},
        {"2021-13-01", std::nullopt},
        {"2021-00-10", std::nullopt},
        {"2021-07-00", std::nullopt},
        {"2021-07-14T10:22", std::nullopt},
        {"2021-7-14", std::nullopt},
        {"2021/07/14", std::nullopt},
        {"2021-07-1x", std::nullopt},
        {"+021-07-14", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isoCalendarDay(c.text), c.day) << c.text;
}

}  // namespace
}  // namespace rirazovar
