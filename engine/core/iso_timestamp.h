#pragma once
// The engine's text of a point in time: what documents record as "created_at" and the like.
#include <chrono>
#include <string>

namespace rirazovar {

// "2024-05-01T12:30:05+00:00" in UTC; with ".250000" before the offset when the time has at least
// one microsecond past the second (microseconds rounded down, so a smaller fraction is left out).
// Texts of years 1000 to 9999 sort in time order as plain text.
[[nodiscard]] std::string isoTimestamp(std::chrono::system_clock::time_point time);

}  // namespace rirazovar
