#include "engine/core/json_scan.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/json.h"

namespace rirazovar {
namespace {

// The strings of a document in the order of its text: each key before its value.
void collectStrings(const JSON& value, std::vector<std::pair<std::string, bool>>& strings)
{
    switch (value.kind()) {
    case JSON::Kind::string: strings.emplace_back(*value.asString(), false); break;
    case JSON::Kind::array:
        for (const JSON& element : *value.asArray())
            collectStrings(element, strings);
        break;
    case JSON::Kind::object:
        for (const auto& [key, member] : *value.asObject()) {
            strings.emplace_back(key, true);
            collectStrings(member, strings);
        }
        break;
    default: break;
    }
}

// A scan refuses exactly the texts the reader refuses, at the same byte and for the same reason, and
// shows the strings the reader reads, in order, each where it stands in the text.
TEST(JSONScan, AgreesWithTheReader)
{
    std::vector<std::string> texts = {
        // Documents the reader takes, its own wider forms among them.
        "{}", "[]", " [ ] ", "\n{\r\t}\n", "null", "true", "false", "0", "-0", "1.50", "+1", ".5", "5.", "01", "1e5",
        "Infinity", "-Infinity", "NaN", "[NaN, -Infinity, 1e400]", R"("plain")", R"("")",
        R"({"a": 1, "a": 2})", R"({"": ""})", R"([{"k": ["v", {"w": "x"}]}, "y"])",
        R"("\"\\\/\b\f\n\r\t")", R"("\u0041\u00e9\u00E9")", R"("\u+041")", R"("\u-000")", R"("\ud83d\ude00")",
        R"("\uD800x")", R"("\uDC00")", R"("\uD800\u0041")", R"("\uD800\uD83D\uDE00")",
        "\"a\tb\nc\x01\"", "\"\x7f\xc2\x85\u2028\u202e\"", "\"\xFF\"", "\"a\xC3\"", "\"\xC0\x80\"", "\"\xED\xA0\x80\"",
        "{\"k\ney\": \"v\\u0007\"}", std::string("\"a\0b\"", 5), std::string(128, '[') + std::string(128, ']'),
        // Documents it refuses.
        "", "   ", "[", "{", "{ ", "[1,]", "[1 2]", "[1", "{\"a\" 1}", "{\"a\"", "{\"a\":1,}", "{\"a\":1",
        "{\"a\":1 \"b\"}", "{1:2}", "1 2", "trueX", "-Inf", "Inf", "nul", "NAN", "-NaN", "1e", "-", "1.2.3", "]",
        "\xEF\xBB\xBF{}", "\"abc", "\"ab\\", "\"a\\qb\"", "\"\\u12\"", "\"\\u12G4\"", "\"\\u-001\"", "\"\\uD83D\\u12\"",
        "[\"\xFF\", x]", "[\"a\"]\xFF", "{\"a\": 'b'}", "[\"a\",\x0b\"b\"]", "\"x\"\"y\"", std::string(129, '['),
        std::string(128, '[') + "{}" + std::string(128, ']'),
    };
    std::string objects = "[";  // the 128th object opens inside 128 brackets
    for (int k = 0; k < 128; ++k)
        objects += "{\"k\":";
    texts.push_back(objects);

    for (const std::string& text : texts) {
        std::vector<std::pair<std::string, bool>> read;
        std::optional<JSONParseError> readError;
        try {
            collectStrings(JSON::parse(text), read);
        } catch (const JSONParseError& error) {
            readError = error;
        }

        std::vector<std::pair<std::string, bool>> scanned;
        std::optional<JSONParseError> scanError;
        try {
            scanJSON(text, [&](const JSONString& string) {
                scanned.emplace_back(std::string(string.text), string.key);
                // Where it stands: the string alone reads as the same text.
                ASSERT_LE(string.offset + string.length, text.size()) << text;
                EXPECT_EQ(JSON::parse(text.substr(string.offset, string.length)).asString(), string.text) << text;
            });
        } catch (const JSONParseError& error) {
            scanError = error;
        }

        ASSERT_EQ(scanError.has_value(), readError.has_value()) << text;
        if (readError) {
            EXPECT_EQ(scanError->offset, readError->offset) << text;
            EXPECT_EQ(scanError->reason, readError->reason) << text;
        } else {
            EXPECT_EQ(scanned, read) << text;
        }
    }
}

}  // namespace
}  // namespace rirazovar
