#include "engine/core/sqlite_database.h"

#include <cmath>
#include <limits>

#include <gtest/gtest.h>

#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::TemporaryFolder;

std::vector<std::string> listing(const std::filesystem::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SQLiteDatabase, ReadOnlyOpenOfAMissingFileFailsAndCreatesNothing)
{
    TemporaryFolder folder;
    try {
        (void)SQLiteDatabase::openReadOnly(folder / "missing.sqlite", 20);
        FAIL() << "opened a missing file";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.message, "unable to open database file");
    }
    EXPECT_TRUE(listing(folder.path()).empty());

    const auto created = SQLiteDatabase::openWritable(folder / "new.sqlite", 20);
    EXPECT_TRUE(std::filesystem::exists(folder / "new.sqlite"));
    EXPECT_EQ(created.query("PRAGMA journal_mode")[0].string("journal_mode"), "wal");
}

TEST(SQLiteDatabase, ReadOnlyConnectionRefusesWritesOnAWritableFile)
{
    TemporaryFolder folder;
    {
        const auto writable = SQLiteDatabase::openWritable(folder / "a b%3F#.sqlite", 20);
        (void)writable.query("CREATE TABLE t(x)");
    }
    const auto database = SQLiteDatabase::openReadOnly(folder / "a b%3F#.sqlite", 20);
    EXPECT_EQ(database.columns("t"), std::vector<std::string>{"x"});
    try {
        (void)database.query("INSERT INTO t VALUES (1)");
        FAIL() << "a read-only connection wrote";
    } catch (const SQLiteError& error) {
        EXPECT_EQ(error.message, "attempt to write a readonly database");
    }
}

TEST(SQLiteDatabase, ReadOnlyOpenOfAWriteAheadLogDatabaseCreatesNoFile)
{
    TemporaryFolder folder;
    const auto path = folder / "log.sqlite";
    {
        const auto writable = SQLiteDatabase::openWritable(path, 20);
        (void)writable.query("CREATE TABLE t(x)");
        (void)writable.query("INSERT INTO t VALUES (7)");
    }  // the last connection checkpoints and removes the log and its index
    const auto before = listing(folder.path());
    ASSERT_EQ(before, std::vector<std::string>{"log.sqlite"});
    {
        const auto database = SQLiteDatabase::openReadOnly(path, 20);
        EXPECT_EQ(database.query("SELECT x FROM t")[0].integer("x"), 7);
    }
    EXPECT_EQ(listing(folder.path()), before);
}

TEST(SQLiteDatabase, BindsArgumentsByPosition)
{
    TemporaryFolder folder;
    const auto database = SQLiteDatabase::openWritable(folder / "db.sqlite", 20);
    // More arguments than parameters: the first ones are bound. Fewer: the rest stay NULL.
    auto rows = database.query("SELECT ? AS a, ? AS b", {SQLiteValue::integer(1), SQLiteValue::integer(2),
                                                          SQLiteValue::integer(3)});
    EXPECT_EQ(rows[0].integer("a"), 1);
    EXPECT_EQ(rows[0].integer("b"), 2);
    rows = database.query("SELECT ? AS a, ? AS b", {SQLiteValue::text("x")});
    EXPECT_EQ(rows[0].string("a"), "x");
    EXPECT_TRUE(rows[0].isNull("b"));

    // An embedded NUL cuts a text; an empty blob stays a blob.
    rows = database.query("SELECT ? AS t, ? AS e, typeof(?2) AS k",
                          {SQLiteValue::text(std::string("ab\0cd", 5)), SQLiteValue::blob({})});
    EXPECT_EQ(rows[0].string("t"), "ab");
    EXPECT_FALSE(rows[0].isNull("e"));
    EXPECT_FALSE(rows[0].boolean("e"));
    EXPECT_EQ(rows[0].string("k"), "blob");

    // The later of two columns with one name wins.
    EXPECT_EQ(database.query("SELECT 1 AS a, 2 AS a")[0].integer("a"), 2);
}

TEST(SQLiteDatabase, ReadsEveryStorageClass)
{
    TemporaryFolder folder;
    const auto database = SQLiteDatabase::openWritable(folder / "db.sqlite", 20);
    const auto rows = database.query("SELECT 42 AS i, 0.1 AS r, 'é' AS t, x'00ff' AS b, NULL AS n, CAST(x'61ff62' AS TEXT) AS bad");
    ASSERT_EQ(rows.size(), 1u);
    const auto& row = rows[0];
    EXPECT_EQ(row.find("i")->kind(), SQLiteValue::Kind::integer);
    EXPECT_EQ(*row.find("r"), SQLiteValue::real(0.1));
    EXPECT_EQ(*row.find("b"), SQLiteValue::blob({0x00, 0xff}));
    EXPECT_EQ(row.find("n")->kind(), SQLiteValue::Kind::null);
    EXPECT_EQ(row.string("bad"), "a\xEF\xBF\xBD" "b");  // invalid UTF-8 repaired
    EXPECT_EQ(row.json("i").numberText(), "42");
    EXPECT_EQ(row.json("r").numberText(), "0.1");
    EXPECT_EQ(row.json("t").asString(), "é");
    EXPECT_TRUE(row.json("b").isNull());
    EXPECT_TRUE(row.json("missing").isNull());
}

TEST(SQLiteRow, ReadersFollowTheStorageClass)
{
    SQLiteRow row;
    row.values = {{"i", SQLiteValue::integer(3)},     {"r", SQLiteValue::real(2.9)},
                  {"n", SQLiteValue::real(-2.9)},     {"z", SQLiteValue::real(-0.0)},
                  {"nan", SQLiteValue::real(NAN)},    {"t", SQLiteValue::text("7")},
                  {"e", SQLiteValue::text("")},       {"b", SQLiteValue::blob({1})},
                  {"null", SQLiteValue::null()}};
    EXPECT_EQ(row.integer("r"), 2);
    EXPECT_EQ(row.integer("n"), -2);
    EXPECT_EQ(row.integer("t"), std::nullopt);
    EXPECT_EQ(row.real("i"), 3.0);
    EXPECT_EQ(row.string("i"), std::nullopt);
    const struct {
        const char* column;
        bool value;
    } booleans[] = {{"i", true},  {"z", false}, {"nan", true},  {"t", true},
                    {"e", false}, {"b", true},  {"null", false}, {"missing", false}};
    for (const auto& c : booleans)
        EXPECT_EQ(row.boolean(c.column), c.value) << c.column;
    EXPECT_TRUE(row.isNull("null"));
    EXPECT_TRUE(row.isNull("missing"));
    EXPECT_FALSE(row.isNull("e"));
    EXPECT_NE(SQLiteValue::real(NAN), SQLiteValue::real(NAN));
    EXPECT_NE(SQLiteValue::integer(1), SQLiteValue::real(1.0));
}

TEST(SQLiteDatabase, ForEachRowLeavesNullAndBlobColumnsOut)
{
    TemporaryFolder folder;
    const auto database = SQLiteDatabase::openWritable(folder / "db.sqlite", 20);
    std::vector<SQLiteRow> seen;
    database.forEachRow("SELECT 1 AS i, NULL AS n, x'01' AS b, 'x' AS t UNION ALL SELECT 2, 3, 4, NULL", {},
                        [&](const SQLiteRow& row) { seen.push_back(row); });
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].values.size(), 2u);
    EXPECT_TRUE(seen[0].isNull("n"));
    EXPECT_TRUE(seen[0].isNull("b"));
    EXPECT_TRUE(seen[0].json("b").isNull());
    EXPECT_EQ(seen[1].integer("n"), 3);

    // An error of the body passes unchanged, and the statement is finalised (no leak under the sanitiser).
    EXPECT_THROW(database.forEachRow("SELECT 1", {}, [](const SQLiteRow&) { throw std::runtime_error("stop"); }),
                 std::runtime_error);
}

TEST(SQLiteDatabase, ExecuteManyReportsProgressAtItsCadenceAndAtTheEnd)
{
    const struct {
        int lists;
        std::vector<std::int64_t> reports;
    } cases[] = {{10, {5, 10, 10}}, {7, {5, 7}}, {0, {0}}};
    for (const auto& c : cases) {
        TemporaryFolder folder;
        const auto database = SQLiteDatabase::openWritable(folder / "db.sqlite", 20);
        (void)database.query("CREATE TABLE t(x)");
        std::vector<SQLiteDatabase::Arguments> rows;
        for (int i = 0; i < c.lists; ++i)
            rows.push_back({SQLiteValue::integer(i)});
        std::vector<std::int64_t> reports;
        database.executeMany("INSERT INTO t VALUES (?)", rows, 5, [&](std::int64_t done) { reports.push_back(done); });
        EXPECT_EQ(reports, c.reports) << c.lists;
        EXPECT_EQ(database.query("SELECT count(*) AS n FROM t")[0].integer("n"), c.lists);
    }
}

TEST(SQLiteDatabase, ExecuteManyKeepsTheExecutionsBeforeAFailure)
{
    TemporaryFolder folder;
    const auto database = SQLiteDatabase::openWritable(folder / "db.sqlite", 20);
    (void)database.query("CREATE TABLE t(x UNIQUE)");
    EXPECT_THROW(database.executeMany("INSERT INTO t VALUES (?)",
                                      {{SQLiteValue::integer(1)}, {SQLiteValue::integer(2)}, {SQLiteValue::integer(1)}}, 1),
                 SQLiteError);
    EXPECT_EQ(database.query("SELECT count(*) AS n FROM t")[0].integer("n"), 2);
}

TEST(SQLiteDatabase, ExecuteManyMakesEachArgumentListWhenItsTurnComes)
{
    TemporaryFolder folder;
    const auto database = SQLiteDatabase::openWritable(folder / "db.sqlite", 20);
    (void)database.query("CREATE TABLE t(x)");
    std::vector<std::int64_t> made;
    std::vector<std::int64_t> reports;
    database.executeMany(
        "INSERT INTO t VALUES (?)", 7,
        [&](std::int64_t index) {
            made.push_back(index);
            return SQLiteDatabase::Arguments{SQLiteValue::integer(index * 10)};
        },
        5, [&](std::int64_t done) { reports.push_back(done); });
    EXPECT_EQ(made, (std::vector<std::int64_t>{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(reports, (std::vector<std::int64_t>{5, 7}));
    EXPECT_EQ(database.query("SELECT sum(x) AS s FROM t")[0].integer("s"), 210);
}

TEST(SQLiteDatabase, ColumnsTakeTheTableNameAsAnArgument)
{
    TemporaryFolder folder;
    const auto database = SQLiteDatabase::openWritable(folder / "db.sqlite", 20);
    (void)database.query("CREATE TABLE t(b, a, c)");
    EXPECT_EQ(database.columns("t"), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_TRUE(database.columns("missing").empty());
    EXPECT_TRUE(database.columns("t); DROP TABLE t; --").empty());
    EXPECT_EQ(database.columns("t").size(), 3u);
    EXPECT_THROW((void)database.query("SELEC 1"), SQLiteError);
}

TEST(SQLiteDatabase, QuotesOnlyPlainIdentifiers)
{
    const struct {
        const char* name;
        const char* quoted;
    } cases[] = {{"Z_30ASSETS", "\"Z_30ASSETS\""}, {"_a1", "\"_a1\""}, {"", nullptr},
                 {"1A", nullptr},                  {"A\"B", nullptr},   {"A B", nullptr}, {"A;--", nullptr}};
    for (const auto& c : cases) {
        const auto quoted = SQLiteDatabase::quotedIdentifier(c.name);
        EXPECT_EQ(quoted.has_value(), c.quoted != nullptr) << c.name;
        if (quoted && c.quoted) {
            EXPECT_EQ(*quoted, c.quoted);
        }
    }
}

}  // namespace
}  // namespace rirazovar
