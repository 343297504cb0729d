#pragma once
// The readings of a photo record that the orderings and the choices share. Internal to this folder.
#include <cmath>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar::PhotoMath::Keys {

// The quality order on readings already taken; see PhotoMath::qualityOrder. std::string_view compares
// bytes as unsigned, which for UTF-8 is the order of code points.
[[nodiscard]] inline bool qualityBefore(double scoreA, std::string_view idA, double scoreB, std::string_view idB)
{
    const bool unreadA = std::isnan(scoreA);
    const bool unreadB = std::isnan(scoreB);
    if (unreadA != unreadB)
        return unreadB;
    if (!unreadA && scoreA != scoreB)
        return scoreA > scoreB;
    return idA < idB;
}

// The record's "date" string, else the empty text.
[[nodiscard]] std::string date(const JSON& record);

// The first 4 characters of a date: the year it groups under.
[[nodiscard]] std::string_view yearKey(std::string_view date);

// The first 10 characters of a date: the calendar day it groups under.
[[nodiscard]] std::string_view dayKey(std::string_view date);

}  // namespace rirazovar::PhotoMath::Keys
