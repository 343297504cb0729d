#pragma once
// A thin layer over SQLite: read-only, query-only connections to databases that belong to another
// program (the Photos library), writable write-ahead-log connections for the system's own caches, and
// rows handed back as maps from column name to a small tagged value.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>
#include <vector>

#include "engine/core/json.h"

struct sqlite3;

namespace rirazovar {

// SQLite's own English message, passed through unchanged ("cannot open" when no connection came back),
// with its extended result code.
class SQLiteError : public std::exception {
public:
    explicit SQLiteError(std::string message, int code = 1) : message(std::move(message)), code(code) {}

    std::string message;
    int code;  // SQLite's extended result code; SQLITE_ERROR (1) where none was given

    [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }
    // True when another program holds the database for now and a later try may succeed: a lock that
    // did not come free in time, a write of it that has not finished (a hot journal, a log that needs
    // recovering), or the write-ahead log's locks held past SQLite's own retries.
    [[nodiscard]] bool isBusy() const noexcept;
    // True when the file could not be read as a database: no database at all, a damaged one (pages
    // missing or malformed), or a read of it that the file system could not serve.
    [[nodiscard]] bool isDamage() const noexcept;
};

class SQLiteValue {
public:
    // The order of the cases is the order of the variant's alternatives.
    enum class Kind : std::uint8_t { integer, real, text, blob, null };
    using Bytes = std::vector<std::uint8_t>;

    SQLiteValue() = default;  // null
    [[nodiscard]] static SQLiteValue integer(std::int64_t value) { return made<0>(value); }
    [[nodiscard]] static SQLiteValue real(double value) { return made<1>(value); }
    [[nodiscard]] static SQLiteValue text(std::string value) { return made<2>(std::move(value)); }
    [[nodiscard]] static SQLiteValue blob(Bytes value) { return made<3>(std::move(value)); }
    [[nodiscard]] static SQLiteValue null() { return {}; }

    [[nodiscard]] Kind kind() const noexcept { return static_cast<Kind>(storage_.index()); }
    [[nodiscard]] const std::int64_t* asInteger() const noexcept { return std::get_if<0>(&storage_); }
    [[nodiscard]] const double* asReal() const noexcept { return std::get_if<1>(&storage_); }
    [[nodiscard]] const std::string* asText() const noexcept { return std::get_if<2>(&storage_); }
    [[nodiscard]] const Bytes* asBlob() const noexcept { return std::get_if<3>(&storage_); }

    // Same case and equal payloads; reals compare as floating values, so a NaN differs from itself.
    friend bool operator==(const SQLiteValue& a, const SQLiteValue& b) = default;

private:
    using Storage = std::variant<std::int64_t, double, std::string, Bytes, std::monostate>;

    template <std::size_t index, typename Payload>
    static SQLiteValue made(Payload&& payload)
    {
        SQLiteValue value;
        value.storage_.template emplace<index>(std::forward<Payload>(payload));
        return value;
    }

    Storage storage_{std::in_place_index<4>};
};

// One result row by column name; a name the row lacks reads as NULL.
struct SQLiteRow {
    // Looked up by string_view without making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept { return std::hash<std::string_view>{}(name); }
    };
    std::unordered_map<std::string, SQLiteValue, NameHash, std::equal_to<>> values;

    // The readers of the system's int, double, string and bool, named apart from the C++ keywords.
    // Integers as they are, reals truncated toward zero (saturating at the 64-bit range, NaN as 0).
    [[nodiscard]] std::optional<std::int64_t> integer(std::string_view column) const;
    // Integers and reals as a real.
    [[nodiscard]] std::optional<double> real(std::string_view column) const;
    [[nodiscard]] std::optional<std::string> string(std::string_view column) const;
    // Numbers not zero (NaN counts as not zero), texts and blobs not empty; NULL and missing are false.
    [[nodiscard]] bool boolean(std::string_view column) const;
    // Integers with their decimal text, reals with PythonFloat::repr, texts as strings; else null.
    [[nodiscard]] JSON json(std::string_view column) const;
    [[nodiscard]] bool isNull(std::string_view column) const;
    // The value itself; nullptr when the row has no such column.
    [[nodiscard]] const SQLiteValue* find(std::string_view column) const;
};

class SQLiteDatabase {
public:
    using Arguments = std::vector<SQLiteValue>;

    // A read-only, query-only connection to an existing database of another program. Whatever state
    // its files are in, the opening and every query leave them as they were: no file beside the
    // database is created, changed or deleted, the database's own bytes included. Only a regular file
    // that starts with SQLite's header is opened ("file is not a database" at once for anything else,
    // a FIFO among them); a write-ahead log beside it is read, also when its shared-memory index is
    // missing, which is then kept in the connection's own memory. The schema is read before the
    // connection is handed out, so a lock that another program holds longer than the timeout fails
    // here (SQLiteError::isBusy). Throws SQLiteError.
    [[nodiscard]] static SQLiteDatabase openReadOnly(const std::filesystem::path& path, double timeoutSeconds);
    // A connection in write-ahead-log mode; a missing file is created empty. Throws SQLiteError.
    [[nodiscard]] static SQLiteDatabase openWritable(const std::filesystem::path& path, double timeoutSeconds);

    SQLiteDatabase(SQLiteDatabase&& other) noexcept;
    SQLiteDatabase& operator=(SQLiteDatabase&& other) noexcept;
    SQLiteDatabase(const SQLiteDatabase&) = delete;
    SQLiteDatabase& operator=(const SQLiteDatabase&) = delete;
    ~SQLiteDatabase();

    // The open connection, for one-shot scripts and transaction statements run by the engine's own code.
    [[nodiscard]] sqlite3* handle() const noexcept { return handle_; }

    // Every result row in SQLite's order. Argument i is bound to parameter i (from 1); extra arguments
    // have no effect and missing ones leave their parameters NULL. Throws SQLiteError.
    [[nodiscard]] std::vector<SQLiteRow> query(std::string_view sql, const Arguments& arguments = {}) const;
    // Streams rows to the body without collecting them. A row holds only its integer, real and text
    // columns: NULL and blob columns are absent (and so read as NULL). Throws SQLiteError or what the
    // body throws.
    void forEachRow(std::string_view sql, const Arguments& arguments,
                    const std::function<void(const SQLiteRow&)>& body) const;
    // One statement executed once per argument list, prepared once. Progress gets the count of lists
    // done every `every` executions and once more at the end (0 for no lists). No transaction of its own.
    void executeMany(std::string_view sql, const std::vector<Arguments>& rows, std::int64_t every,
                     const std::function<void(std::int64_t)>& progress = {}) const;
    // The same with the argument lists made one at a time, row(0) to row(count − 1), so that a large table
    // is written without holding all its lists at once. Throws SQLiteError or what row throws.
    void executeMany(std::string_view sql, std::int64_t count, const std::function<Arguments(std::int64_t)>& row,
                     std::int64_t every, const std::function<void(std::int64_t)>& progress = {}) const;
    // The table's column names in table order; empty for a table that does not exist.
    [[nodiscard]] std::vector<std::string> columns(std::string_view table) const;

    // True for a name that may stand in SQL as a quoted identifier: letters, digits and underscores,
    // not starting with a digit. Names read from a database pass this test before they enter SQL.
    [[nodiscard]] static bool isPlainIdentifier(std::string_view name);
    // The name in double quotes; absent when it is no plain identifier.
    [[nodiscard]] static std::optional<std::string> quotedIdentifier(std::string_view name);

private:
    explicit SQLiteDatabase(sqlite3* handle) noexcept : handle_(handle) {}

    sqlite3* handle_ = nullptr;
};

}  // namespace rirazovar
