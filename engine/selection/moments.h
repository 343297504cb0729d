#pragma once
// Repeated moments: marks every photo that visually repeats an earlier-chosen photo of the same day
// or the next with "moment_lead", the id of the photo it repeats. All or nothing: when too few
// photos would stay available, nothing is marked.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::Moments {

// The largest feature distance, exclusive, at which a photo repeats a lead.
inline constexpr float threshold = 0.65F;
// The fewest available photos for which the marking is applied.
inline constexpr std::int64_t minimumPool = 20;

struct Marked {
    std::vector<JSON> photos;  // the records in their order
    std::int64_t grouped = 0;  // photos marked as repeats
};

// Never fails: photos without a vector or a readable day are neither leads nor repeats.
[[nodiscard]] Marked mark(std::span<const JSON> photos, const std::map<std::string, std::vector<float>>& vectors,
                          const std::set<std::string, std::less<>>& pinnedIDs);

// Days since 1970-01-01 of the year-month-day in the first ten characters of "date"; none when they
// do not read as three integers of a real calendar date.
[[nodiscard]] std::optional<std::int64_t> day(const JSON& photo);

}  // namespace rirazovar::Moments
