#include "engine/core/sqlite_database.h"

#include <sqlite3.h>

#include <cmath>
#include <fstream>
#include <limits>
#include <system_error>
#include <utility>

#include "engine/core/python_float.h"
#include "engine/core/utf8.h"

namespace rirazovar {

// ---- rows -------------------------------------------------------------------------------------------

const SQLiteValue* SQLiteRow::find(std::string_view column) const
{
    const auto it = values.find(column);
    return it == values.end() ? nullptr : &it->second;
}

std::optional<std::int64_t> SQLiteRow::integer(std::string_view column) const
{
    const SQLiteValue* value = find(column);
    if (value == nullptr)
        return std::nullopt;
    if (const auto* i = value->asInteger())
        return *i;
    if (const auto* r = value->asReal()) {
        // No caller reads reals outside the 64-bit range; saturate rather than overflow.
        if (std::isnan(*r))
            return 0;
        if (*r >= 9223372036854775807.0)
            return std::numeric_limits<std::int64_t>::max();
        if (*r <= -9223372036854775808.0)
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(*r);
    }
    return std::nullopt;
}

std::optional<double> SQLiteRow::real(std::string_view column) const
{
    const SQLiteValue* value = find(column);
    if (value == nullptr)
        return std::nullopt;
    if (const auto* i = value->asInteger())
        return static_cast<double>(*i);
    if (const auto* r = value->asReal())
        return *r;
    return std::nullopt;
}

std::optional<std::string> SQLiteRow::string(std::string_view column) const
{
    const SQLiteValue* value = find(column);
    if (value == nullptr)
        return std::nullopt;
    if (const auto* t = value->asText())
        return *t;
    return std::nullopt;
}

bool SQLiteRow::boolean(std::string_view column) const
{
    const SQLiteValue* value = find(column);
    if (value == nullptr)
        return false;
    switch (value->kind()) {
    case SQLiteValue::Kind::integer: return *value->asInteger() != 0;
    case SQLiteValue::Kind::real: return *value->asReal() != 0.0;  // NaN is not zero
    case SQLiteValue::Kind::text: return !value->asText()->empty();
    case SQLiteValue::Kind::blob: return !value->asBlob()->empty();
    case SQLiteValue::Kind::null: return false;
    }
    return false;
}

JSON SQLiteRow::json(std::string_view column) const
{
    const SQLiteValue* value = find(column);
    if (value == nullptr)
        return {};
    if (const auto* i = value->asInteger())
        return JSON(*i);
    if (const auto* r = value->asReal())
        return JSON(*r);
    if (const auto* t = value->asText())
        return JSON(*t);
    return {};
}

bool SQLiteRow::isNull(std::string_view column) const
{
    const SQLiteValue* value = find(column);
    return value == nullptr || value->kind() == SQLiteValue::Kind::null;
}

// ---- statements -------------------------------------------------------------------------------------

namespace {

std::string errorMessage(sqlite3* handle)
{
    return handle != nullptr ? std::string(sqlite3_errmsg(handle)) : std::string("cannot open");
}

// Finalises its statement on every way out of an operation.
class Statement {
public:
    Statement(sqlite3* handle, std::string_view sql)
    {
        if (sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
            statement_ = nullptr;  // nothing to finalise after a failed preparation
            throw SQLiteError(errorMessage(handle));
        }
    }
    ~Statement() { sqlite3_finalize(statement_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    [[nodiscard]] sqlite3_stmt* get() const { return statement_; }

    // The result codes are left unchecked on purpose: arguments beyond the parameter count have no
    // effect and parameters without an argument stay NULL.
    void bind(const SQLiteDatabase::Arguments& arguments) const
    {
        int index = 1;
        for (const auto& argument : arguments) {
            switch (argument.kind()) {
            case SQLiteValue::Kind::integer: sqlite3_bind_int64(statement_, index, *argument.asInteger()); break;
            case SQLiteValue::Kind::real: sqlite3_bind_double(statement_, index, *argument.asReal()); break;
            case SQLiteValue::Kind::text:
                // Bound as a C string, so a text with an embedded NUL is cut there.
                sqlite3_bind_text(statement_, index, argument.asText()->c_str(), -1, SQLITE_TRANSIENT);
                break;
            case SQLiteValue::Kind::blob: {
                const auto& bytes = *argument.asBlob();
                // An empty blob stays a zero-length blob, never NULL.
                sqlite3_bind_blob64(statement_, index, bytes.empty() ? "" : static_cast<const void*>(bytes.data()),
                                    bytes.size(), SQLITE_TRANSIENT);
                break;
            }
            case SQLiteValue::Kind::null: sqlite3_bind_null(statement_, index); break;
            }
            ++index;
        }
    }

private:
    sqlite3_stmt* statement_ = nullptr;
};

std::string columnText(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    std::string repaired;
    if (text != nullptr)
        UTF8::appendRepaired(std::string_view(text), repaired);  // read up to the first NUL
    return repaired;
}

SQLiteValue columnValue(sqlite3_stmt* statement, int column, bool withBlobs)
{
    switch (sqlite3_column_type(statement, column)) {
    case SQLITE_INTEGER: return SQLiteValue::integer(sqlite3_column_int64(statement, column));
    case SQLITE_FLOAT: return SQLiteValue::real(sqlite3_column_double(statement, column));
    case SQLITE_TEXT: return SQLiteValue::text(columnText(statement, column));
    case SQLITE_BLOB: {
        if (!withBlobs)
            return {};
        const auto* bytes = static_cast<const std::uint8_t*>(sqlite3_column_blob(statement, column));
        const int count = sqlite3_column_bytes(statement, column);
        if (bytes == nullptr || count <= 0)
            return SQLiteValue::blob({});
        return SQLiteValue::blob(SQLiteValue::Bytes(bytes, bytes + count));
    }
    default: return {};
    }
}

std::vector<std::string> columnNames(sqlite3_stmt* statement)
{
    std::vector<std::string> names;
    const int count = sqlite3_column_count(statement);
    for (int i = 0; i < count; ++i) {
        const char* name = sqlite3_column_name(statement, i);
        names.emplace_back(name != nullptr ? name : "");
    }
    return names;
}

// ---- opening ----------------------------------------------------------------------------------------

// A file URI with every byte outside the unreserved set and "/" percent-encoded, so spaces, "?", "#"
// and "%" in a library's path cannot change what SQLite reads as the file name or its parameters.
std::string fileURI(const std::filesystem::path& path, std::string_view parameters)
{
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string uri = "file:";
    for (const unsigned char c : std::filesystem::absolute(path).lexically_normal().string()) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~' || c == '/';
        if (plain) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 0xF];
        }
    }
    uri += parameters;
    return uri;
}

// Bytes 18 and 19 of the header (the file format's write and read versions) are 2 in write-ahead-log mode.
bool isWriteAheadLog(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    char header[20] = {};
    if (!file.read(header, sizeof header))
        return false;
    return header[18] == 2 && header[19] == 2;
}

bool exists(const std::filesystem::path& path)
{
    std::error_code ignored;
    return std::filesystem::exists(path, ignored);
}

sqlite3* openConnection(const std::string& address, int flags)
{
    sqlite3* handle = nullptr;
    if (sqlite3_open_v2(address.c_str(), &handle, flags, nullptr) != SQLITE_OK) {
        const std::string message = errorMessage(handle);
        sqlite3_close(handle);  // closes a returned connection once; a null one is a no-op
        throw SQLiteError(message);
    }
    return handle;
}

void setTimeout(sqlite3* handle, double timeoutSeconds)
{
    const double milliseconds = std::trunc(timeoutSeconds * 1000.0);
    int value = 0;
    if (milliseconds >= static_cast<double>(std::numeric_limits<int>::max()))
        value = std::numeric_limits<int>::max();
    else if (milliseconds > 0.0)
        value = static_cast<int>(milliseconds);
    sqlite3_busy_timeout(handle, value);
}

void executeOrThrow(sqlite3* handle, const char* sql)
{
    if (sqlite3_exec(handle, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
        throw SQLiteError(errorMessage(handle));
}

}  // namespace

SQLiteDatabase SQLiteDatabase::openReadOnly(const std::filesystem::path& path, double timeoutSeconds)
{
    constexpr int flags = SQLITE_OPEN_READONLY | SQLITE_OPEN_URI;
    auto open = [&](std::string_view parameters) {
        SQLiteDatabase database(openConnection(fileURI(path, parameters), flags));
        setTimeout(database.handle_, timeoutSeconds);
        executeOrThrow(database.handle_, "PRAGMA query_only=ON");
        return database;
    };

    if (!isWriteAheadLog(path))
        return open("?mode=ro");

    // A reader of a write-ahead-log database needs the shared-memory index beside it, and SQLite
    // creates it (and an empty log) when it is missing, even on a read-only connection. The database
    // belongs to another program, so nothing may be created beside it: without an index nobody has the
    // database open, and it is read as an unchanging file. A log left without its index is not read then.
    if (!exists(path.string() + "-shm"))
        return open("?mode=ro&immutable=1");

    // On a read-only mount the index can neither be created nor written; the lazy open only fails at
    // the first read, so read the schema now and fall back to an unchanging file when that is the reason.
    SQLiteDatabase database = open("?mode=ro");
    const int status = sqlite3_exec(database.handle_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
    if (status == SQLITE_OK)
        return database;
    const int primary = sqlite3_extended_errcode(database.handle_) & 0xFF;
    if (primary != SQLITE_CANTOPEN && primary != SQLITE_READONLY && primary != SQLITE_IOERR)
        throw SQLiteError(errorMessage(database.handle_));
    return open("?mode=ro&immutable=1");
}

SQLiteDatabase SQLiteDatabase::openWritable(const std::filesystem::path& path, double timeoutSeconds)
{
    SQLiteDatabase database(openConnection(path.string(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE));
    setTimeout(database.handle_, timeoutSeconds);
    executeOrThrow(database.handle_, "PRAGMA journal_mode=WAL");
    return database;
}

SQLiteDatabase::SQLiteDatabase(SQLiteDatabase&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}

SQLiteDatabase& SQLiteDatabase::operator=(SQLiteDatabase&& other) noexcept
{
    if (this != &other) {
        sqlite3_close(handle_);
        handle_ = std::exchange(other.handle_, nullptr);
    }
    return *this;
}

SQLiteDatabase::~SQLiteDatabase()
{
    sqlite3_close(handle_);
}

std::vector<SQLiteRow> SQLiteDatabase::query(std::string_view sql, const Arguments& arguments) const
{
    Statement statement(handle_, sql);
    statement.bind(arguments);
    const auto names = columnNames(statement.get());
    std::vector<SQLiteRow> rows;
    while (true) {
        const int status = sqlite3_step(statement.get());
        if (status == SQLITE_DONE)
            break;
        if (status != SQLITE_ROW)
            throw SQLiteError(errorMessage(handle_));
        SQLiteRow row;
        for (std::size_t i = 0; i < names.size(); ++i)  // a later column of the same name replaces an earlier one
            row.values.insert_or_assign(names[i], columnValue(statement.get(), static_cast<int>(i), true));
        rows.push_back(std::move(row));
    }
    return rows;
}

void SQLiteDatabase::forEachRow(std::string_view sql, const Arguments& arguments,
                                const std::function<void(const SQLiteRow&)>& body) const
{
    Statement statement(handle_, sql);
    statement.bind(arguments);
    const auto names = columnNames(statement.get());
    while (true) {
        const int status = sqlite3_step(statement.get());
        if (status == SQLITE_DONE)
            break;
        if (status != SQLITE_ROW)
            throw SQLiteError(errorMessage(handle_));
        SQLiteRow row;
        for (std::size_t i = 0; i < names.size(); ++i) {
            auto value = columnValue(statement.get(), static_cast<int>(i), false);
            if (value.kind() != SQLiteValue::Kind::null)
                row.values.insert_or_assign(names[i], std::move(value));
        }
        body(row);
    }
}

void SQLiteDatabase::executeMany(std::string_view sql, const std::vector<Arguments>& rows, std::int64_t every,
                                 const std::function<void(std::int64_t)>& progress) const
{
    executeMany(sql, static_cast<std::int64_t>(rows.size()),
                [&](std::int64_t index) { return rows[static_cast<std::size_t>(index)]; }, every, progress);
}

void SQLiteDatabase::executeMany(std::string_view sql, std::int64_t count,
                                 const std::function<Arguments(std::int64_t)>& row, std::int64_t every,
                                 const std::function<void(std::int64_t)>& progress) const
{
    if (every < 1)
        every = 1;
    Statement statement(handle_, sql);
    std::int64_t done = 0;
    for (std::int64_t index = 0; index < count; ++index) {
        const Arguments arguments = row(index);
        sqlite3_reset(statement.get());
        sqlite3_clear_bindings(statement.get());
        statement.bind(arguments);
        if (sqlite3_step(statement.get()) != SQLITE_DONE)
            throw SQLiteError(errorMessage(handle_));
        ++done;
        if (progress && done % every == 0)
            progress(done);
    }
    if (progress)
        progress(done);
}

std::vector<std::string> SQLiteDatabase::columns(std::string_view table) const
{
    // The name goes in as a bound argument, so no table name can change the statement.
    std::vector<std::string> names;
    for (const auto& row : query("SELECT name FROM pragma_table_info(?) ORDER BY cid",
                                 {SQLiteValue::text(std::string(table))})) {
        if (auto name = row.string("name"))
            names.push_back(std::move(*name));
    }
    return names;
}

bool SQLiteDatabase::isPlainIdentifier(std::string_view name)
{
    if (name.empty() || name.size() > 128 || (name.front() >= '0' && name.front() <= '9'))
        return false;
    for (const char c : name) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<std::string> SQLiteDatabase::quotedIdentifier(std::string_view name)
{
    if (!isPlainIdentifier(name))
        return std::nullopt;
    return "\"" + std::string(name) + "\"";
}

}  // namespace rirazovar
