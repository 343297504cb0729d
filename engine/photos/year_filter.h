#pragma once
// A project limited to the photos of its subject taken in one year: the settings member that holds the
// year, the years accepted, and the readers of a year from settings and from an occasion word.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::YearFilter {

// The member of the project settings that holds the year.
inline constexpr std::string_view settingsKey = "photo_year";
// The years accepted anywhere, both included.
inline constexpr std::int64_t firstYear = 1000;
inline constexpr std::int64_t lastYear = 9999;
// The fewest usable photos a year may leave for a mosaic.
inline constexpr std::int64_t minimumPhotos = 20;

// The photos of a subject in one year.
struct Count {
    std::int64_t year = 0;
    std::int64_t usable = 0;  // photos automatic choice may use
    std::int64_t all = 0;
    friend bool operator==(const Count&, const Count&) = default;
};

// The year stored in project settings; absent when missing or not an accepted year.
[[nodiscard]] std::optional<std::int64_t> year(const std::optional<JSON>& settings);
// The year an occasion names: four ASCII digits with optional surrounding horizontal white space.
[[nodiscard]] std::optional<std::int64_t> occasionYear(std::string_view occasion);
// The records whose photo was taken in the year, in order, each with its "capture_year".
[[nodiscard]] std::vector<JSON> apply(std::span<const JSON> records, std::int64_t year,
                                      const std::unordered_map<std::string, std::int64_t>& captureYears);

}  // namespace rirazovar::YearFilter
