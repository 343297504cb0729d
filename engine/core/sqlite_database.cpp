#include "engine/core/sqlite_database.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>

#include "engine/core/file_contents.h"
#include "engine/core/python_float.h"
#include "engine/core/utf8.h"

namespace rirazovar {

bool SQLiteError::isBusy() const noexcept
{
    switch (code & 0xFF) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
    case SQLITE_PROTOCOL: return true;
    default:
        return code == SQLITE_READONLY_ROLLBACK || code == SQLITE_READONLY_RECOVERY ||
               code == SQLITE_READONLY_CANTLOCK;
    }
}

bool SQLiteError::isDamage() const noexcept
{
    switch (code & 0xFF) {
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
    case SQLITE_IOERR:
    case SQLITE_CANTOPEN: return true;
    default: return false;
    }
}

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

// The connection's last error with its extended result code.
SQLiteError errorOf(sqlite3* handle)
{
    if (handle == nullptr)
        return SQLiteError("cannot open", SQLITE_CANTOPEN);
    return SQLiteError(sqlite3_errmsg(handle), sqlite3_extended_errcode(handle));
}

// Finalises its statement on every way out of an operation.
class Statement {
public:
    Statement(sqlite3* handle, std::string_view sql)
    {
        if (sqlite3_prepare_v2(handle, sql.data(), static_cast<int>(sql.size()), &statement_, nullptr) != SQLITE_OK) {
            statement_ = nullptr;  // nothing to finalise after a failed preparation
            throw errorOf(handle);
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

// ---- the read-only file layer ---------------------------------------------------------------------

// SQLite's unix layer opens a database's write-ahead log for writing and creates it when it is missing,
// may delete a log or a journal it takes for stale, and maps the log's shared-memory index for writing,
// truncating and rebuilding it when no other process has it open. Databases of other programs are
// opened through this layer over it instead: every named file is opened read-only and never created,
// anything but a regular file is refused before it is opened, and nothing is deleted. A connection
// opened with "private_index=1" keeps the log's index in its own memory: the mapping of the shared
// index is refused as read-only and not yet made, upon which SQLite reads the whole log into memory,
// as it does for an index that it may not write.
namespace ReadOnlyLayer {

constexpr const char* name = "rirazovar-read-only";

// The unix layer's file of a file of this layer lies right behind it.
struct File {
    sqlite3_file header;
};

sqlite3_file* inner(sqlite3_file* file)
{
    return reinterpret_cast<sqlite3_file*>(reinterpret_cast<File*>(file) + 1);
}

const sqlite3_io_methods* methodsOf(sqlite3_file* file)
{
    return inner(file)->pMethods;
}

int closeFile(sqlite3_file* file)
{
    const int status = methodsOf(file) != nullptr ? methodsOf(file)->xClose(inner(file)) : SQLITE_OK;
    file->pMethods = nullptr;
    return status;
}

// The forwarding methods; every file is open for reading only, so a write fails in the unix layer.
constexpr sqlite3_io_methods forwarding{
    3,
    &closeFile,
    [](sqlite3_file* f, void* buffer, int amount, sqlite3_int64 offset) {
        return methodsOf(f)->xRead(inner(f), buffer, amount, offset);
    },
    [](sqlite3_file* f, const void* buffer, int amount, sqlite3_int64 offset) {
        return methodsOf(f)->xWrite(inner(f), buffer, amount, offset);
    },
    [](sqlite3_file* f, sqlite3_int64 size) { return methodsOf(f)->xTruncate(inner(f), size); },
    [](sqlite3_file* f, int flags) { return methodsOf(f)->xSync(inner(f), flags); },
    [](sqlite3_file* f, sqlite3_int64* size) { return methodsOf(f)->xFileSize(inner(f), size); },
    [](sqlite3_file* f, int level) { return methodsOf(f)->xLock(inner(f), level); },
    [](sqlite3_file* f, int level) { return methodsOf(f)->xUnlock(inner(f), level); },
    [](sqlite3_file* f, int* held) { return methodsOf(f)->xCheckReservedLock(inner(f), held); },
    [](sqlite3_file* f, int operation, void* argument) {
        return methodsOf(f)->xFileControl(inner(f), operation, argument);
    },
    [](sqlite3_file* f) { return methodsOf(f)->xSectorSize(inner(f)); },
    [](sqlite3_file* f) { return methodsOf(f)->xDeviceCharacteristics(inner(f)); },
    [](sqlite3_file* f, int page, int size, int extend, void volatile** mapped) {
        return methodsOf(f)->xShmMap(inner(f), page, size, extend, mapped);
    },
    [](sqlite3_file* f, int offset, int count, int flags) { return methodsOf(f)->xShmLock(inner(f), offset, count, flags); },
    [](sqlite3_file* f) { methodsOf(f)->xShmBarrier(inner(f)); },
    [](sqlite3_file* f, int remove) { return methodsOf(f)->xShmUnmap(inner(f), remove); },
    [](sqlite3_file* f, sqlite3_int64 offset, int amount, void** pages) {
        return methodsOf(f)->xFetch(inner(f), offset, amount, pages);
    },
    [](sqlite3_file* f, sqlite3_int64 offset, void* pages) { return methodsOf(f)->xUnfetch(inner(f), offset, pages); },
};

// The same with the log's index kept in the connection's memory: no index file is opened or locked.
const sqlite3_io_methods privateIndex = [] {
    sqlite3_io_methods methods = forwarding;
    methods.xShmMap = [](sqlite3_file*, int, int, int, void volatile** mapped) {
        *mapped = nullptr;
        return SQLITE_READONLY_CANTINIT;
    };
    methods.xShmLock = [](sqlite3_file*, int, int, int) { return SQLITE_OK; };
    methods.xShmBarrier = [](sqlite3_file*) { std::atomic_thread_fence(std::memory_order_seq_cst); };
    methods.xShmUnmap = [](sqlite3_file*, int) { return SQLITE_OK; };
    return methods;
}();

sqlite3_vfs* unixLayer(sqlite3_vfs* layer)
{
    return static_cast<sqlite3_vfs*>(layer->pAppData);
}

int openFile(sqlite3_vfs* layer, sqlite3_filename path, sqlite3_file* file, int flags, int* outFlags)
{
    file->pMethods = nullptr;
    // Named files are the database, its journal and its log. Unnamed ones are SQLite's own temporary
    // files for large sorts, which live elsewhere and are written as usual.
    if (path != nullptr) {
        flags &= ~(SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_EXCLUSIVE | SQLITE_OPEN_DELETEONCLOSE);
        flags |= SQLITE_OPEN_READONLY;
        struct stat status {};
        if (::stat(path, &status) != 0 || !S_ISREG(status.st_mode))
            return SQLITE_CANTOPEN;
    }
    sqlite3_vfs* base = unixLayer(layer);
    const int status = base->xOpen(base, path, inner(file), flags, outFlags);
    if (status != SQLITE_OK)
        return status;
    const bool ownIndex = (flags & SQLITE_OPEN_MAIN_DB) != 0 && sqlite3_uri_boolean(path, "private_index", 0) != 0;
    file->pMethods = ownIndex ? &privateIndex : &forwarding;
    return SQLITE_OK;
}

// Registers the layer once; the unix layer under it is the one every build of SQLite for Linux has.
void registerOnce()
{
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_vfs* base = sqlite3_vfs_find("unix");
        if (base == nullptr)
            return;  // opening through the layer then fails with SQLite's own "no such vfs"
        static sqlite3_vfs layer{};
        layer.iVersion = 2;
        layer.szOsFile = static_cast<int>(sizeof(File)) + base->szOsFile;
        layer.mxPathname = base->mxPathname;
        layer.zName = name;
        layer.pAppData = base;
        layer.xOpen = &openFile;
        layer.xDelete = [](sqlite3_vfs*, const char*, int) { return SQLITE_IOERR_DELETE; };
        layer.xAccess = [](sqlite3_vfs* vfs, const char* path, int flags, int* result) {
            return unixLayer(vfs)->xAccess(unixLayer(vfs), path, flags, result);
        };
        layer.xFullPathname = [](sqlite3_vfs* vfs, const char* path, int size, char* out) {
            return unixLayer(vfs)->xFullPathname(unixLayer(vfs), path, size, out);
        };
        layer.xDlOpen = [](sqlite3_vfs* vfs, const char* path) { return unixLayer(vfs)->xDlOpen(unixLayer(vfs), path); };
        layer.xDlError = [](sqlite3_vfs* vfs, int size, char* out) { unixLayer(vfs)->xDlError(unixLayer(vfs), size, out); };
        layer.xDlSym = [](sqlite3_vfs* vfs, void* library, const char* symbol) {
            return unixLayer(vfs)->xDlSym(unixLayer(vfs), library, symbol);
        };
        layer.xDlClose = [](sqlite3_vfs* vfs, void* library) { unixLayer(vfs)->xDlClose(unixLayer(vfs), library); };
        layer.xRandomness = [](sqlite3_vfs* vfs, int size, char* out) {
            return unixLayer(vfs)->xRandomness(unixLayer(vfs), size, out);
        };
        layer.xSleep = [](sqlite3_vfs* vfs, int microseconds) { return unixLayer(vfs)->xSleep(unixLayer(vfs), microseconds); };
        layer.xCurrentTime = [](sqlite3_vfs* vfs, double* now) { return unixLayer(vfs)->xCurrentTime(unixLayer(vfs), now); };
        layer.xGetLastError = [](sqlite3_vfs* vfs, int size, char* out) {
            return unixLayer(vfs)->xGetLastError(unixLayer(vfs), size, out);
        };
        layer.xCurrentTimeInt64 = [](sqlite3_vfs* vfs, sqlite3_int64* now) {
            return unixLayer(vfs)->xCurrentTimeInt64(unixLayer(vfs), now);
        };
        sqlite3_vfs_register(&layer, 0);
    });
}

}  // namespace ReadOnlyLayer

// Reads the database file's header without waiting on anything that is no regular file: SQLite would
// take an empty file for an empty database, and removes the log beside it. True when the header asks
// for a write-ahead log (its write and read versions, bytes 18 and 19, are 2). Throws SQLiteError
// "unable to open database file" when the file cannot be opened, "file is not a database" when it is no
// regular file or does not start with a whole header.
bool headerAsksForLog(const std::filesystem::path& path)
{
    std::array<std::uint8_t, 100> header{};
    std::size_t done = 0;
    try {
        ReadableFile file(path);
        while (done < header.size()) {
            const std::size_t count = file.read(std::span(header).subspan(done));
            if (count == 0)
                break;
            done += count;
        }
    } catch (const std::filesystem::filesystem_error& error) {
        if (error.code() == std::errc::invalid_argument || error.code() == std::errc::is_a_directory)
            throw SQLiteError("file is not a database", SQLITE_NOTADB);
        throw SQLiteError("unable to open database file", SQLITE_CANTOPEN);
    }
    static constexpr char magic[] = "SQLite format 3";  // with its terminating zero, as the header has it
    if (done < header.size() || std::memcmp(header.data(), magic, sizeof magic) != 0)
        throw SQLiteError("file is not a database", SQLITE_NOTADB);
    return header[18] == 2 && header[19] == 2;
}

std::uint32_t bigEndian32(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
}

// True when the write-ahead log is a regular file that starts with an intact log header: its magic
// number, format version and checksum. SQLite takes a log without one for an empty log, but a reader
// that may not write cannot settle such a log and retries for about ten seconds before it fails.
bool hasIntactLog(const std::filesystem::path& log)
{
    std::array<std::uint8_t, 32> header{};
    std::size_t done = 0;
    try {
        ReadableFile file(log);
        while (done < header.size()) {
            const std::size_t count = file.read(std::span(header).subspan(done));
            if (count == 0)
                break;
            done += count;
        }
    } catch (const std::filesystem::filesystem_error&) {
        return false;
    }
    const std::uint32_t magic = bigEndian32(header, 0);
    if (done < header.size() || (magic & ~1u) != 0x377f0682 || bigEndian32(header, 4) != 3007000)
        return false;
    // Pairs of 32-bit words summed into two running sums, the words in big-endian order when the
    // magic number is odd, else in little-endian order.
    const auto word = [&](std::size_t at) {
        const std::uint32_t value = bigEndian32(header, at);
        return (magic & 1u) != 0 ? value : __builtin_bswap32(value);
    };
    std::uint32_t first = 0, second = 0;
    for (std::size_t at = 0; at < 24; at += 8) {
        first += word(at) + second;
        second += word(at + 4) + first;
    }
    return first == bigEndian32(header, 24) && second == bigEndian32(header, 28);
}

// The path's own kind, links not followed; none when nothing is there.
std::optional<std::filesystem::file_type> kindAt(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::symlink_status(path, error);
    if (error || status.type() == std::filesystem::file_type::not_found)
        return std::nullopt;
    return status.type();
}

// Waits while another process holds the log index's dead-man switch for writing (it is rebuilding the
// index); SQLite itself would retry for about ten seconds and then report a locking protocol error.
// The switch is the byte after the eight lock bytes that start at offset 120. False when it is still
// held when the timeout has passed.
bool indexComesFree(const std::string& index, double timeoutSeconds)
{
    const int descriptor = ::open(index.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0)
        return true;  // SQLite finds out for itself
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    bool free = false;
    for (;;) {
        struct flock lock {};
        lock.l_type = F_WRLCK;
        lock.l_whence = SEEK_SET;
        lock.l_start = 128;
        lock.l_len = 1;
        free = ::fcntl(descriptor, F_GETLK, &lock) != 0 || lock.l_type != F_WRLCK;
        if (free || std::chrono::steady_clock::now() >= deadline)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    ::close(descriptor);
    return free;
}

sqlite3* openConnection(const std::string& address, int flags, const char* layer = nullptr)
{
    sqlite3* handle = nullptr;
    if (const int status = sqlite3_open_v2(address.c_str(), &handle, flags, layer); status != SQLITE_OK) {
        SQLiteError error = handle != nullptr ? errorOf(handle) : SQLiteError(sqlite3_errstr(status), status);
        sqlite3_close(handle);  // closes a returned connection once; a null one is a no-op
        throw error;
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
        throw errorOf(handle);
}

}  // namespace

SQLiteDatabase SQLiteDatabase::openReadOnly(const std::filesystem::path& path, double timeoutSeconds)
{
    const bool asksForLog = headerAsksForLog(path);
    const std::string log = path.string() + "-wal";
    const std::string index = path.string() + "-shm";
    std::string parameters = "?mode=ro";
    if (!kindAt(log)) {
        // Without a log the database file holds everything; SQLite would create an empty log for a
        // header that asks for one, so such a file is read as one that does not change.
        if (asksForLog)
            parameters += "&immutable=1";
    } else if (!hasIntactLog(log)) {
        // A log that is empty, damaged or no regular file holds nothing SQLite would read: the
        // database file is read alone, as it stands.
        parameters += "&immutable=1";
    } else if (kindAt(index) == std::filesystem::file_type::regular) {
        // The index is only ever read: while another process has it open, SQLite coordinates with
        // that process through it; otherwise it reads the log into memory as for a private index.
        if (!indexComesFree(index, timeoutSeconds))
            throw SQLiteError("database is locked", SQLITE_BUSY);
        parameters += "&readonly_shm=1";
    } else {
        // A log without its index (or with something else in its place) is still read, whole.
        parameters += "&private_index=1";
    }

    ReadOnlyLayer::registerOnce();
    SQLiteDatabase database(
        openConnection(fileURI(path, parameters), SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, ReadOnlyLayer::name));
    setTimeout(database.handle_, timeoutSeconds);
    executeOrThrow(database.handle_, "PRAGMA query_only=ON");
    // SQLite opens lazily: the first read finds a lock, a hot journal or a damaged header.
    executeOrThrow(database.handle_, "SELECT count(*) FROM sqlite_master");
    return database;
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
            throw errorOf(handle_);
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
            throw errorOf(handle_);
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
            throw errorOf(handle_);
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
