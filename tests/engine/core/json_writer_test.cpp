#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

// The golden table's records, one a line: [name, input text, canonical text, file text].
std::vector<JSON> goldenRecords()
{
    const std::string lines = testing::readText(testing::sourceData("engine/core/data/json_golden.jsonl"));
    std::vector<JSON> records;
    for (std::size_t start = 0; start < lines.size();) {
        const std::size_t end = std::min(lines.find('\n', start), lines.size());
        records.push_back(JSON::parse(std::string_view(lines).substr(start, end - start)));
        start = end + 1;
    }
    return records;
}

TEST(JSONWriter, BothTextFormsOfTheWorkedExample)
{
    const JSON value = JSON::object({{"b", JSON::array({1, 2})}, {"a", "x"}});
    EXPECT_EQ(value.pythonCanonicalText(), R"({"a": "x", "b": [1, 2]})");
    EXPECT_EQ(value.pythonFileText(), "{\n  \"b\": [\n    1,\n    2\n  ],\n  \"a\": \"x\"\n}");
}

TEST(JSONWriter, ContainersAndKeyOrder)
{
    const struct {
        const char* input;
        const char* canonical;
        const char* file;
    } cases[] = {
        {"{}", "{}", "{}"},
        {"[]", "[]", "[]"},
        {"[[]]", "[[]]", "[\n  []\n]"},
        {R"({"a": {}})", R"({"a": {}})", "{\n  \"a\": {}\n}"},
        {R"({"a": []})", R"({"a": []})", "{\n  \"a\": []\n}"},
        {R"({"b": 1, "a": 2, "b": 3})", R"({"a": 2, "b": 1, "b": 3})", "{\n  \"b\": 1,\n  \"a\": 2,\n  \"b\": 3\n}"},
        {R"({"é": 1, "aa": 2, "a": 3, "B": 4})", R"({"B": 4, "a": 3, "aa": 2, "\u00e9": 1})",
         "{\n  \"é\": 1,\n  \"aa\": 2,\n  \"a\": 3,\n  \"B\": 4\n}"},
        {"[true, false, null, 1.50]", "[true, false, null, 1.50]", "[\n  true,\n  false,\n  null,\n  1.50\n]"},
    };
    for (const auto& c : cases) {
        const JSON value = JSON::parse(c.input);
        EXPECT_EQ(value.pythonCanonicalText(), c.canonical) << c.input;
        EXPECT_EQ(value.pythonFileText(), c.file) << c.input;
    }
}

TEST(JSONWriter, QuotingInBothForms)
{
    const struct {
        std::string text;
        const char* canonical;
        const char* file;
    } cases[] = {
        {"\n\t\"\\\x01", R"("\n\t\"\\\u0001")", R"("\n\t\"\\\u0001")"},
        {"\b\f\r\x0b\x1f/", R"("\b\f\r\u000b\u001f/")", R"("\b\f\r\u000b\u001f/")"},
        {"\x7f", R"("\u007f")", "\"\x7f\""},
        {"\xC3\xA9", R"("\u00e9")", "\"\xC3\xA9\""},
        {"\xF0\x9F\x98\x80", R"("\ud83d\ude00")", "\"\xF0\x9F\x98\x80\""},
        {"\xE2\x80\xA8\xE2\x80\xA9", R"("\u2028\u2029")", "\"\xE2\x80\xA8\xE2\x80\xA9\""},
        {"\xF4\x8F\xBF\xBF", R"("\udbff\udfff")", "\"\xF4\x8F\xBF\xBF\""},
        {std::string("a\0b", 3), R"("a\u0000b")", R"("a\u0000b")"},
        {"\xFF", R"("\ufffd")", "\"\xEF\xBF\xBD\""},  // text made in code with a broken byte is repaired
    };
    for (const auto& c : cases) {
        EXPECT_EQ(JSON(c.text).pythonCanonicalText(), c.canonical) << c.canonical;
        EXPECT_EQ(JSON(c.text).pythonFileText(), c.file) << c.canonical;
        std::string quoted = "x";
        JSON::appendQuoted(c.text, quoted, true);
        EXPECT_EQ(quoted, std::string("x") + c.canonical);
    }
}

TEST(JSONWriter, NumbersMadeFromFloatingValues)
{
    EXPECT_EQ(JSON::fromDouble(1e22).pythonCanonicalText(), "1e+22");
    EXPECT_EQ(JSON::fromDouble(-0.0).pythonCanonicalText(), "-0.0");
    EXPECT_EQ(JSON::fromDouble(123456.789).pythonFileText(), "123456.789");
    EXPECT_EQ(JSON::array({JSON::fromInt(1), JSON::fromDouble(1)}).pythonCanonicalText(), "[1, 1.0]");
}

TEST(JSONWriter, CompactTextKeepsStoredOrderWithoutSpaces)
{
    const struct {
        JSON value;
        const char* compact;
    } cases[] = {
        {JSON::object(), "{}"},
        {JSON::array(), "[]"},
        {JSON::object({{"b", 1}, {"a", JSON::array({true, false, nullptr})}}), R"({"b":1,"a":[true,false,null]})"},
        {JSON::object({{"\u00e9", "x"}}), R"({"\u00e9":"x"})"},
        {JSON("\U0001F600"), R"("\ud83d\ude00")"},
        {JSON::array({JSON::number("0"), JSON(0.5), JSON(-0.665), JSON::array({JSON::object()})}), "[0,0.5,-0.665,[{}]]"},
        {JSON(" a, b: c "), R"(" a, b: c ")"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.pythonCompactText(), c.compact) << c.compact;
    // Every document of the golden table reads back from its compact text.
    for (const JSON& record : goldenRecords()) {
        const JSON value = JSON::parse(*record[1]->asString());
        EXPECT_EQ(JSON::parse(value.pythonCompactText()), value) << *record[0]->asString();
    }
}

// The show manifest's text: json.dumps with its defaults (stored order, ", " and ": ", ASCII only).
TEST(JSONWriter, DumpsTextKeepsStoredOrderWithSpacesAndEscapes)
{
    const struct {
        JSON value;
        const char* dumped;
    } cases[] = {
        {JSON::object({{"a", JSON::object()}, {"b", JSON::array()}}), R"({"a": {}, "b": []})"},
        {JSON::object({{"b", 1}, {"a", 2}, {"b", 3}}), R"({"b": 1, "a": 2, "b": 3})"},
        {JSON("\u00e9\u007f\U0001F600"), R"("\u00e9\u007f\ud83d\ude00")"},
        {JSON("/\t\x1f\"\\\b\f\n\r"), R"("/\t\u001f\"\\\b\f\n\r")"},
        {JSON::parse("[1.50, 1e5, -0.0, true, false, null]"), "[1.50, 1e5, -0.0, true, false, null]"},
        {JSON::parse("[[], [{}], {\"k\": [1, {\"j\": null}]}]"), R"([[], [{}], {"k": [1, {"j": null}]}])"},
        {JSON("plain"), R"("plain")"},
        {JSON::number("12.0"), "12.0"},
        {JSON(), "null"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.value.pythonDumpsText(), c.dumped) << c.dumped;
    // Every document of the golden table reads back from it, and sorted it is the canonical text.
    for (const JSON& record : goldenRecords()) {
        const JSON value = JSON::parse(*record[1]->asString());
        const std::string dumped = value.pythonDumpsText();
        EXPECT_TRUE(std::all_of(dumped.begin(), dumped.end(), [](char c) { return c >= 0x20 && c < 0x7f; }))
            << *record[0]->asString();
        EXPECT_EQ(JSON::parse(dumped).pythonCanonicalText(), *record[2]->asString()) << *record[0]->asString();
    }
}

// Python's json.dumps wrote the expected texts of every case once (make_json_golden.py beside the
// data): sort_keys for the canonical text, indent=2 with ensure_ascii=False for the file text.
TEST(JSONWriter, MatchesPythonOnGoldenTable)
{
    const std::vector<JSON> records = goldenRecords();
    for (const JSON& record : records) {
        const std::string name = *record[0]->asString();
        const JSON value = JSON::parse(*record[1]->asString());
        EXPECT_EQ(value.pythonCanonicalText(), *record[2]->asString()) << name;
        EXPECT_EQ(value.pythonFileText(), *record[3]->asString()) << name;
        EXPECT_EQ(JSON::parse(value.pythonFileText()), value) << name << ": file text does not read back";
        EXPECT_EQ(JSON::parse(value.pythonCanonicalText()).pythonCanonicalText(), *record[2]->asString()) << name;
    }
    EXPECT_GT(records.size(), 200U);
}

TEST(JSONWriter, WritesFilesWholeThroughATemporarySibling)
{
    testing::TemporaryFolder folder;
    const auto target = folder / "data/deeper/project.json";
    JSON::object({{"a", 1}}).writePythonFile(target);
    EXPECT_EQ(testing::readText(target), "{\n  \"a\": 1\n}");
    EXPECT_EQ(testing::folderEntries(folder / "data/deeper"), std::vector<std::string>{"project.json"});

    // A link planted where the temporary file once had its fixed name is never written through.
    std::filesystem::create_symlink(folder / "elsewhere.json", folder / "data/deeper/project.json.tmp");
    JSON::array({"\xC3\xA9"}).writePythonFile(target);
    EXPECT_EQ(testing::readText(target), "[\n  \"\xC3\xA9\"\n]");
    EXPECT_FALSE(std::filesystem::exists(folder / "elsewhere.json"));
    EXPECT_EQ(testing::folderEntries(folder / "data/deeper"),
              (std::vector<std::string>{"project.json", "project.json.tmp"}));
}

TEST(JSONWriter, AFailedWriteLeavesTheOldDocument)
{
    testing::TemporaryFolder folder;
    const auto target = folder / "project.json";
    JSON::object({{"version", 1}}).writePythonFile(target);

    // The file system refuses the new document's bytes, so the write fails before the target is touched.
    {
        const testing::FileSizeLimit limit(8);
        EXPECT_THROW(JSON::object({{"version", 2}}).writePythonFile(target), std::filesystem::filesystem_error);
    }
    EXPECT_EQ(testing::readText(target), "{\n  \"version\": 1\n}");
    EXPECT_EQ(testing::folderEntries(folder.path()), std::vector<std::string>{"project.json"});

    // A folder that cannot be made (a file stands in the way) is an error too.
    EXPECT_THROW(JSON().writePythonFile(folder / "project.json" / "inner.json"), std::filesystem::filesystem_error);
}

}  // namespace
}  // namespace rirazovar
