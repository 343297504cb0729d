#include "engine/core/iso_timestamp.h"

#include <cstdio>

namespace rirazovar {

std::string isoTimestamp(std::chrono::system_clock::time_point time)
{
    using namespace std::chrono;
    // Flooring keeps the time of day and its fraction non-negative for times before 1970.
    const auto day = floor<days>(time);
    const year_month_day date{day};
    const hh_mm_ss clock{floor<nanoseconds>(time - day)};
    const auto micro = duration_cast<microseconds>(clock.subseconds()).count();

    char text[48];
    int length = std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                               static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                               static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
                               static_cast<int>(clock.seconds().count()));
    if (micro >= 1)
        length += std::snprintf(text + length, sizeof text - static_cast<std::size_t>(length), ".%06d",
                                static_cast<int>(micro));
    return std::string(text, static_cast<std::size_t>(length)) + "+00:00";
}

}  // namespace rirazovar
