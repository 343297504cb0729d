#pragma once
// Lists of values bound into "IN (?,?,…)" statements of the library readers. SQLite limits the number
// of parameters of a statement, so long lists go to the database in runs.
#include <algorithm>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "engine/core/sqlite_database.h"

namespace rirazovar::SQLLists {

// Identifier lists go to the database at most this many per statement.
inline constexpr std::size_t identifiersPerStatement = 400;

// "?,?,?" for three values.
[[nodiscard]] inline std::string placeholders(std::size_t count)
{
    std::string text;
    text.reserve(count * 2);
    for (std::size_t i = 0; i < count; ++i)
        text += i == 0 ? "?" : ",?";
    return text;
}

[[nodiscard]] inline SQLiteValue argument(const std::string& value)
{
    return SQLiteValue::text(value);
}

[[nodiscard]] inline SQLiteValue argument(std::int64_t value)
{
    return SQLiteValue::integer(value);
}

// Whether a list of names (the columns of a table) holds the name.
[[nodiscard]] inline bool hasName(std::span<const std::string> names, std::string_view name)
{
    return std::find(names.begin(), names.end(), name) != names.end();
}

// A name read from the database, quoted for SQL. Only plain identifiers pass; anything else is a
// database the reader does not understand, reported as the SQLiteError the readers map to the schema
// message.
[[nodiscard]] inline std::string quoted(std::string_view name)
{
    auto text = SQLiteDatabase::quotedIdentifier(name);
    if (!text)
        throw SQLiteError("not a plain identifier: " + std::string(name));
    return *text;
}

// Calls body(placeholders, arguments) for each run of at most identifiersPerStatement values, in order.
template <typename Value, typename Body>
void forEachRun(std::span<const Value> values, Body&& body)
{
    for (std::size_t first = 0; first < values.size(); first += identifiersPerStatement) {
        const std::size_t count = std::min(identifiersPerStatement, values.size() - first);
        SQLiteDatabase::Arguments arguments;
        arguments.reserve(count);
        for (std::size_t i = 0; i < count; ++i)
            arguments.push_back(argument(values[first + i]));
        body(placeholders(count), arguments);
    }
}

}  // namespace rirazovar::SQLLists
