#include "tests/support/search_index_fixture.h"

#include <array>
#include <stdexcept>

#include "engine/core/sqlite_database.h"

namespace rirazovar::testing {

namespace {

struct Table {
    std::string name;
    std::vector<std::pair<std::string, std::string>> columns;  // name, declared type
    std::string constraint;                                     // kept only while no column is left out
};

const std::vector<Table>& tables()
{
    static const std::vector<Table> made{
        {"groups",
         {{"category", "INT2"}, {"owning_groupid", "INT"}, {"content_string", "TEXT"}, {"normalized_string", "TEXT"},
          {"lookup_identifier", "TEXT"}, {"token_ranges_0", "INT8"}, {"token_ranges_1", "INT8"}},
         "UNIQUE(category, owning_groupid, content_string, lookup_identifier, token_ranges_0, token_ranges_1)"},
        {"assets", {{"uuid_0", "INT"}, {"uuid_1", "INT"}, {"creationDate", "INT"}}, "UNIQUE(uuid_0, uuid_1)"},
        {"ga", {{"groupid", "INT"}, {"assetid", "INT"}}, "PRIMARY KEY(groupid, assetid)"},
        {"collections",
         {{"uuid_0", "INT"}, {"uuid_1", "INT"}, {"startDate", "INT"}, {"endDate", "INT"}, {"title", "TEXT"},
          {"subtitle", "TEXT"}, {"type", "INT8"}, {"keyAssetUUIDPrivate", "TEXT"}, {"keyAssetUUIDShared", "TEXT"},
          {"assetsCountPrivate", "INT32"}, {"assetsCountShared", "INT32"}, {"sortDate", "DOUBLE"}},
         "UNIQUE(uuid_0, uuid_1)"},
    };
    return made;
}

std::array<std::uint8_t, 16> uuidBytes(const std::string& uuid)
{
    std::array<std::uint8_t, 16> bytes{};
    std::size_t digits = 0;
    for (const char c : uuid) {
        if (c == '-')
            continue;
        int value = 0;
        if (c >= '0' && c <= '9')
            value = c - '0';
        else if (c >= 'A' && c <= 'F')
            value = c - 'A' + 10;
        else if (c >= 'a' && c <= 'f')
            value = c - 'a' + 10;
        else
            throw std::invalid_argument("not a UUID: " + uuid);
        if (digits >= 32)
            throw std::invalid_argument("not a UUID: " + uuid);
        bytes[digits / 2] = static_cast<std::uint8_t>(bytes[digits / 2] | (digits % 2 == 0 ? value << 4 : value));
        ++digits;
    }
    if (digits != 32)
        throw std::invalid_argument("not a UUID: " + uuid);
    return bytes;
}

// Eight bytes as one integer, the first byte most significant or least significant.
std::int64_t integerOf(const std::array<std::uint8_t, 16>& bytes, std::size_t first, bool mostSignificantFirst)
{
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        const std::uint64_t byte = bytes[first + i];
        value |= mostSignificantFirst ? byte << (8 * (7 - i)) : byte << (8 * i);
    }
    return static_cast<std::int64_t>(value);
}

std::string lowerASCII(std::string text)
{
    for (char& c : text) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}

}  // namespace

std::pair<std::int64_t, std::int64_t> SearchIndexFixture::halves(const std::string& uuid, const std::string& encoding)
{
    const auto bytes = uuidBytes(uuid);
    if (encoding == "bigEndian")
        return {integerOf(bytes, 0, true), integerOf(bytes, 8, true)};
    if (encoding == "littleEndian")
        return {integerOf(bytes, 0, false), integerOf(bytes, 8, false)};
    if (encoding == "swappedBigEndian")
        return {integerOf(bytes, 8, true), integerOf(bytes, 0, true)};
    if (encoding == "swappedLittleEndian")
        return {integerOf(bytes, 8, false), integerOf(bytes, 0, false)};
    throw std::invalid_argument("no such UUID layout: " + encoding);
}

std::int64_t SearchIndexFixture::addAsset(const std::string& uuid)
{
    if (const auto found = assetRows_.find(uuid); found != assetRows_.end())
        return found->second;
    assets_.push_back(uuid);
    const auto row = static_cast<std::int64_t>(assets_.size());
    assetRows_.emplace(uuid, row);
    return row;
}

std::int64_t SearchIndexFixture::add(Group group)
{
    for (const auto& uuid : group.assets)
        addAsset(uuid);
    groups_.push_back(std::move(group));
    return static_cast<std::int64_t>(groups_.size());
}

std::int64_t SearchIndexFixture::add(Collection collection)
{
    collections_.push_back(std::move(collection));
    return static_cast<std::int64_t>(collections_.size());
}

std::filesystem::path SearchIndexFixture::write(const std::filesystem::path& library) const
{
    const auto path = library / "database" / "search" / "psi.sqlite";
    std::filesystem::create_directories(path.parent_path());
    std::filesystem::remove(path);
    const auto database = SQLiteDatabase::openWritable(path, 20);
    (void)database.query("PRAGMA journal_mode=DELETE");
    (void)database.query("BEGIN");
    for (const auto& table : tables()) {
        if (omitted.contains(table.name))
            continue;
        std::string columns;
        bool complete = true;
        for (const auto& [column, type] : table.columns) {
            if (omitted.contains(table.name + "." + column)) {
                complete = false;
                continue;
            }
            columns += (columns.empty() ? "" : ", ") + column + " " + type;
        }
        if (complete)
            columns += ", " + table.constraint;
        (void)database.query("CREATE TABLE " + table.name + "(" + columns + ")");
    }
    // Rows through the columns the table has; the row id is given explicitly.
    const auto insert = [&](const std::string& table, std::int64_t rowid,
                            const std::vector<std::pair<std::string, SQLiteValue>>& values) {
        if (omitted.contains(table))
            return;
        std::string names = "rowid";
        std::string marks = "?";
        SQLiteDatabase::Arguments arguments{SQLiteValue::integer(rowid)};
        for (const auto& [column, value] : values) {
            if (omitted.contains(table + "." + column))
                continue;
            names += "," + column;
            marks += ",?";
            arguments.push_back(value);
        }
        (void)database.query("INSERT INTO " + table + " (" + names + ") VALUES (" + marks + ")", arguments);
    };
    for (std::size_t i = 0; i < assets_.size(); ++i) {
        const auto [u0, u1] = halves(assets_[i], encoding);
        insert("assets", static_cast<std::int64_t>(i) + 1,
               {{"uuid_0", SQLiteValue::integer(u0)}, {"uuid_1", SQLiteValue::integer(u1)}});
    }
    std::int64_t link = 0;
    for (std::size_t i = 0; i < groups_.size(); ++i) {
        const Group& group = groups_[i];
        const auto rowid = static_cast<std::int64_t>(i) + 1;
        insert("groups", rowid,
               {{"category", SQLiteValue::integer(group.category)},
                {"owning_groupid", SQLiteValue::integer(0)},
                {"content_string", SQLiteValue::text(group.content)},
                {"normalized_string", SQLiteValue::text(group.normalized.value_or(lowerASCII(group.content)))},
                {"token_ranges_0", SQLiteValue::integer(rowid)}});
        for (const auto& uuid : group.assets) {
            insert("ga", ++link,
                   {{"groupid", SQLiteValue::integer(rowid)}, {"assetid", SQLiteValue::integer(assetRows_.at(uuid))}});
        }
    }
    for (std::size_t i = 0; i < collections_.size(); ++i) {
        const Collection& collection = collections_[i];
        const auto [u0, u1] = halves(collection.uuid, encoding);
        insert("collections", static_cast<std::int64_t>(i) + 1,
               {{"uuid_0", SQLiteValue::integer(u0)},
                {"uuid_1", SQLiteValue::integer(u1)},
                {"startDate", SQLiteValue::real(collection.start)},
                {"endDate", SQLiteValue::real(collection.end)},
                {"title", SQLiteValue::text(collection.title)},
                {"subtitle", SQLiteValue::text(collection.subtitle)},
                {"type", SQLiteValue::integer(collection.type)}});
    }
    (void)database.query("COMMIT");
    return path;
}

}  // namespace rirazovar::testing
