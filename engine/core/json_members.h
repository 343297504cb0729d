#pragma once
// Lenient reading of a document's members, as settings and layouts are read: a member of the wrong
// kind counts as missing. The last pair with the key counts, as for JSON::operator[].
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar {

// The text of a string member; absent when value is no object, lacks the key, or holds another kind.
[[nodiscard]] inline std::optional<std::string> stringMember(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member ? member->asString() : std::nullopt;
}

// The integer of a member; absent when value is no object, lacks the key, or holds another kind.
[[nodiscard]] inline std::optional<std::int64_t> integerMember(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member ? member->asInt() : std::nullopt;
}

// A copy of the member, of whatever kind; null when value is no object or lacks the key.
[[nodiscard]] inline JSON memberOrNull(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member ? *member : JSON();
}

// The elements of an array member; empty when value is no object, lacks the key, or holds another kind.
// Valid while value is unchanged.
[[nodiscard]] inline std::span<const JSON> arrayMember(const JSON& value, std::string_view key)
{
    const JSON* member = value.find(key);
    return member ? member->asArray().value_or(std::span<const JSON>{}) : std::span<const JSON>{};
}

}  // namespace rirazovar
