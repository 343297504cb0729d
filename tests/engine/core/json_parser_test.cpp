#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

TEST(JSONParser, FailuresCarryTheirOffsetAndReason)
{
    struct Case {
        std::string input;
        std::int64_t offset;
        const char* reason;
    };
    std::vector<Case> cases = {
        {"", 0, "unexpected end"},
        {"   ", 3, "unexpected end"},
        {"[", 1, "unexpected end"},
        {"{", 1, "expected key"},
        {"{ ", 2, "expected key"},
        {"[1,]", 3, "invalid number"},
        {"[1 2]", 3, "expected , or ]"},
        {"[1", 2, "unterminated array"},
        {"{\"a\" 1}", 5, "expected :"},
        {"{\"a\"", 4, "expected :"},
        {"{\"a\":1,}", 7, "expected key"},
        {"{\"a\":1", 6, "unterminated object"},
        {"{\"a\":1 \"b\"}", 7, "expected , or }"},
        {"{1:2}", 1, "expected key"},
        {"1 2", 2, "trailing data"},
        {"trueX", 4, "trailing data"},
        {"-Inf", 1, "expected Infinity"},
        {"Inf", 0, "expected Infinity"},
        {"nul", 0, "expected null"},
        {"fals", 0, "expected false"},
        {"tru", 0, "expected true"},
        {"NAN", 0, "expected NaN"},
        {"-NaN", 0, "invalid number"},
        {"1e", 0, "invalid number"},
        {"-", 0, "invalid number"},
        {"1.2.3", 0, "invalid number"},
        {"--1", 0, "invalid number"},
        {"1-2", 0, "invalid number"},
        {"]", 0, "invalid number"},
        {"x", 0, "invalid number"},
        {"\xEF\xBB\xBF{}", 0, "invalid number"},  // a byte-order mark is not skipped
        {"\"abc", 4, "unterminated string"},
        {"\"ab\\", 4, "unterminated string"},
        {"\"a\\qb\"", 4, "invalid escape"},
        {"\"\\u12\"", 3, "invalid \\u escape"},
        {"\"\\u12G4\"", 3, "invalid \\u escape"},
        {"\"\\u-001\"", 3, "invalid \\u escape"},
        {"\"\\u++41\"", 3, "invalid \\u escape"},
        {"\"\\uD83D\\u12\"", 9, "invalid \\u escape"},
        {"[\"\xFF\", x]", 6, "invalid number"},  // offsets count input bytes, not repaired text
        {std::string(129, '['), 128, "nested too deeply"},
    };
    std::string objects = "[";  // the 128th object opens inside 128 brackets
    for (int k = 0; k < 128; ++k)
        objects += "{\"k\":";
    cases.push_back({objects, 1 + 127 * 5, "nested too deeply"});
    for (const auto& c : cases) {
        try {
            (void)JSON::parse(c.input);
            ADD_FAILURE() << "parsed: " << c.input;
        } catch (const JSONParseError& error) {
            EXPECT_EQ(error.offset, c.offset) << c.input;
            EXPECT_EQ(error.reason, c.reason) << c.input;
            EXPECT_EQ(std::string(error.what()), "Invalid JSON at byte " + std::to_string(c.offset) + ": " + c.reason);
        }
    }
}

TEST(JSONParser, NumbersKeepTheirTextsAsWritten)
{
    const char* texts[] = {"1", "-0", "1.50", "+1", ".5", "5.", "01", "00012", "1E+2", "1e5", "-1.5e-7",
                           "Infinity", "-Infinity", "NaN", "123456789012345678901234567890", "1e400"};
    for (const char* text : texts) {
        const JSON value = JSON::parse(std::string(" ") + text + " ");
        EXPECT_EQ(value.numberText(), text);
        EXPECT_EQ(value.pythonCanonicalText(), text);
    }
    const JSON list = JSON::parse("[-Infinity, Infinity, NaN]");
    EXPECT_EQ(list.pythonCanonicalText(), "[-Infinity, Infinity, NaN]");
}

TEST(JSONParser, StringsAndEscapes)
{
    const struct {
        std::string input;
        std::string text;
    } cases[] = {
        {R"("plain")", "plain"},
        {R"("\"\\\/\b\f\n\r\t")", "\"\\/\b\f\n\r\t"},
        {R"("\u0041\u00e9\u00E9")", "A\xC3\xA9\xC3\xA9"},
        {R"("\u+041")", "A"},
        {R"("\u-000")", std::string("\0", 1)},
        {R"("\ud83d\ude00")", "\xF0\x9F\x98\x80"},
        {R"("\uD800x")", "\xEF\xBF\xBDx"},           // a lone high surrogate
        {R"("\uDC00")", "\xEF\xBF\xBD"},             // a lone low surrogate
        {R"("\uD800\u0041")", "\xEF\xBF\xBD" "A"},   // a high surrogate before something else
        {R"("\uD800\uD83D\uDE00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
        {R"("\uD800")", "\xEF\xBF\xBD"},
        {"\"a\tb\nc\"", "a\tb\nc"},                  // raw control bytes stay
        {"\"\xFF\"", "\xEF\xBF\xBD"},                // ill-formed UTF-8 is repaired
        {"\"a\xC3\"", "a\xEF\xBF\xBD"},
        {"\"\xF0\x9F\x98\"", "\xEF\xBF\xBD"},        // one replacement for a truncated sequence
        {"\"\xC0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD"},  // overlong: two broken bytes
        {"\"\xED\xA0\x80\"", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // an encoded surrogate
        {"\"\xEF\xBF\xBD\xE2\x82\xAC\"", "\xEF\xBF\xBD\xE2\x82\xAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(JSON::parse(c.input).asString(), c.text) << c.input;
}

TEST(JSONParser, StructureAndNesting)
{
    const JSON object = JSON::parse(R"( {"a": 1, "b": [true, false, null, {}], "a": "again"} )");
    EXPECT_EQ(object.keys(), (std::vector<std::string>{"a", "b", "a"}));
    EXPECT_EQ(object["a"], JSON("again"));
    EXPECT_EQ(object.pythonFileText(), "{\n  \"a\": 1,\n  \"b\": [\n    true,\n    false,\n    null,\n    {}\n  ],\n  \"a\": \"again\"\n}");

    const std::string deepest = std::string(128, '[') + std::string(128, ']');
    EXPECT_NO_THROW((void)JSON::parse(deepest));
    EXPECT_NO_THROW((void)JSON::parse(std::string(64, '[') + std::string(64, ']') + " "));
    // Depth counts open brackets, not values seen: siblings do not add up.
    std::string siblings = "[";
    for (int k = 0; k < 300; ++k)
        siblings += "[[]],";
    siblings += "1]";
    const JSON parsed = JSON::parse(siblings);
    EXPECT_EQ(parsed.asArray()->size(), 301u);
}

TEST(JSONParser, ReadsBytesAndFiles)
{
    const std::vector<std::uint8_t> bytes = {'[', '1', ',', '"', 0xC3, 0xA9, '"', ']'};
    EXPECT_EQ(JSON::parse(std::span<const std::uint8_t>(bytes)), JSON::array({1, "\xC3\xA9"}));

    testing::TemporaryFolder folder;
    {
        std::ofstream out(folder / "doc.json", std::ios::binary);
        out << "{\"k\": [1.50]}";
    }
    EXPECT_EQ(JSON::parseFile(folder / "doc.json").pythonCanonicalText(), "{\"k\": [1.50]}");
    EXPECT_THROW((void)JSON::parseFile(folder / "missing.json"), std::filesystem::filesystem_error);
    // A folder opens but cannot be read: the same file-system error, not a stream exception.
    std::filesystem::create_directory(folder / "folder.json");
    EXPECT_THROW((void)JSON::parseFile(folder / "folder.json"), std::filesystem::filesystem_error);
    {
        std::ofstream out(folder / "broken.json", std::ios::binary);
        out << "{\"k\": }";
    }
    EXPECT_THROW((void)JSON::parseFile(folder / "broken.json"), JSONParseError);
}

}  // namespace
}  // namespace rirazovar
