#pragma once
// The readings of a photo record that the orderings and the choices share. Internal to this folder.
#include <cmath>
#include <span>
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

// The members of a record under a few keys, found in one pass over its pairs (the choices read some
// keys of every record of a pool). Each is the member JSON::find gives: the last pair whose key is
// canonically equal; nullptr when there is none or the value is no object. The keys must be ASCII.
void findMembers(const JSON& record, std::span<const std::string_view> keys, std::span<const JSON*> members);

// The value of a number member as a Double; 0 when it is missing, no number, or its text does not read.
[[nodiscard]] double number(const JSON* member);

// The string of a member, else the empty text; a view valid while the record is unchanged.
[[nodiscard]] std::string_view view(const JSON* member);

// Calls visit with each string of a "persons" member in array order, other elements skipped; never
// when it is no array.
template <typename Visit>
void forEachName(const JSON* persons, Visit&& visit)
{
    if (persons == nullptr)
        return;
    if (const auto elements = persons->asArray())
        for (const JSON& element : *elements)
            if (const auto name = element.asStringView())
                visit(*name);
}

// The first 4 characters of a date: the year it groups under.
[[nodiscard]] std::string_view yearKey(std::string_view date);

// The first 10 characters of a date: the calendar day it groups under.
[[nodiscard]] std::string_view dayKey(std::string_view date);

}  // namespace rirazovar::PhotoMath::Keys
