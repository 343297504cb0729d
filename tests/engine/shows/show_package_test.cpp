#include "engine/shows/show_package.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "engine/core/json_scan.h"
#include "engine/core/stored_name.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/resident_memory.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;
using testing::ShowPackageFixture;

// An info.json of exactly size bytes: the format and version, padded with a string member.
std::string infoOfSize(std::size_t size, const std::string& members = R"("format": "plendeck", "version": 1)")
{
    const std::string frame = "{" + members + R"(, "pad": ""})";
    return "{" + members + R"(, "pad": ")" + std::string(size - frame.size(), ' ') + R"("})";
}

TEST(ShowPackage, ReadsTheInfoOfPackagesThisVersionPlays)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const auto info = ShowPackage::info(fixture.package);
    ASSERT_TRUE(info);
    EXPECT_EQ((*info)["title"], JSON("Test show"));
    EXPECT_EQ(info->keys().size(), 8u);

    const struct {
        std::string contents;
        bool accepted;
    } cases[] = {
        {infoOfSize(65'536), true},
        {infoOfSize(65'537), false},
        {R"({"format": "plendeck", "version": 1})", true},
        {R"({"format": "plendeck"})", true},
        {R"({"format": "plendeck", "version": "2"})", true},
        {R"({"format": "plendeck", "version": 1.5})", true},
        {R"({"format": "plendeck", "version": 0})", true},
        {R"({"format": "plendeck", "version": 2})", false},
        {R"({"format": "plendeck", "version": 2.0})", false},
        {R"({"format": "plendeck", "version": -3})", true},
        // A number that does not read as a whole number of 64 bits says nothing about the version.
        {R"({"format": "plendeck", "version": 99999999999999999999999999})", true},
        {R"({"format": "plendeck", "version": 9223372036854775808})", true},
        {R"({"format": "plendeck", "version": -99999999999999999999999999})", true},
        {R"({"format": "plendeck", "version": 1e300})", true},
        {R"({"format": "plendeck", "version": 1e-300})", true},
        {R"({"format": "plendeck", "version": 9223372036854775807})", false},
        {R"({"format": "plendeck", "version": null})", true},
        {R"({"format": "Plendeck", "version": 1})", false},
        {R"({"format": "PLENDECK"})", false},
        {R"({"format": 1})", false},
        {R"({"version": 1})", false},
        {R"(["plendeck"])", false},
        {"{not json", false},
        {"", false},
    };
    for (const auto& c : cases) {
        testing::writeBytes(fixture.file("info.json"), c.contents);
        EXPECT_EQ(ShowPackage::info(fixture.package).has_value(), c.accepted) << c.contents.substr(0, 60);
    }
    fs::remove(fixture.file("info.json"));
    EXPECT_FALSE(ShowPackage::info(fixture.package));
}

TEST(ShowPackage, ReachesOnlyRegularFilesInsideContents)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    testing::writeBytes(folder / "elsewhere.json", std::string(R"({"format": "plendeck"})"));
    fs::create_symlink(fixture.file("photos/p1.jpg"), fixture.file("photos/alias.jpg"));
    fs::create_symlink(folder / "elsewhere.json", fixture.file("photos/out.json"));

    const auto size = static_cast<std::int64_t>(fs::file_size(fixture.file("photos/p1.jpg")));
    const struct {
        std::string path;
        std::optional<std::int64_t> maxBytes;
        bool found;
    } cases[] = {
        {"photos/p1.jpg", std::nullopt, true},
        {"photos/p1.jpg", size, true},
        {"photos/p1.jpg", size - 1, false},
        {"photos/alias.jpg", std::nullopt, true},  // a link that stays inside
        {"photos/out.json", std::nullopt, false},
        {"photos", std::nullopt, false},
        {"photos/missing.jpg", std::nullopt, false},
        {"../Contents/show.json", std::nullopt, false},
        {"photos/../show.json", std::nullopt, false},
        {"/etc/hostname", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShowPackage::file(fixture.package, c.path, c.maxBytes).has_value(), c.found) << c.path;
    EXPECT_EQ(ShowPackage::contents(fixture.package), fixture.package / "Contents");
}

TEST(ShowPackage, RefusesContentsOrInfoLinkedOutOfThePackage)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    // info.json leading out of Contents.
    testing::writeBytes(folder / "info.json", std::string(R"({"format": "plendeck", "version": 1})"));
    fs::remove(fixture.file("info.json"));
    fs::create_symlink(folder / "info.json", fixture.file("info.json"));
    EXPECT_FALSE(ShowPackage::info(fixture.package));

    // Contents a link to a folder elsewhere that holds a good info.json.
    const ShowPackageFixture other(folder / "other");
    const fs::path package = folder / "Linked.plendeck";
    fs::create_directories(package);
    fs::create_directory_symlink(other.package / "Contents", package / "Contents");
    ASSERT_TRUE(ShowPackage::info(other.package));
    EXPECT_FALSE(ShowPackage::info(package));
    EXPECT_FALSE(ShowPackage::file(package, "show.json"));
}

// A package is someone else's file: its texts reach the window's title and the page only as texts to
// be shown, without control characters, line breaks or bidirectional overrides ("\u202Eevil" would
// read "live").
TEST(ShowPackage, GivesItsTextsAsTextsToBeShown)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const std::string hostile = "\a\x1b[31mOur\r\nday \u202Eevil\u2066 \xc2\x9b";
    const std::string shown = "  [31mOur  day  evil   ";
    JSON::object({{"format", "plendeck"}, {"version", 1}, {"title", hostile}, {"made_by", "Rirazovar\u2028"}, {"memories", 1}})
        .writePythonFile(fixture.file("info.json"));
    const auto info = ShowPackage::info(fixture.package);
    ASSERT_TRUE(info);
    EXPECT_EQ(*info, JSON::object({{"format", "plendeck"}, {"version", 1}, {"title", shown}, {"made_by", "Rirazovar "},
                                  {"memories", 1}}));

    // The show's texts, wherever they stand; keys, numbers (as written) and the rest stay.
    const auto showOf = [&](const JSON& title, const JSON& location) {
        return JSON::object({{"title", title},
                             {"texts", JSON::object({{"name", title}, {"occasion", "40"}})},
                             {"cell", JSON::number("96.0")},
                             {"photos", JSON::array({JSON::object({{"id", "p1"}, {"location", location}, {"favorite", true}})})},
                             {"videos", JSON::array({JSON::object({{"id", "v1"}, {"name", location}})})}});
    };
    const std::string stored = showOf(hostile, "Bell\x07").pythonDumpsText();
    testing::writeBytes(fixture.file("show.json"), stored);
    const auto document = ShowPackage::showDocument(fixture.package, 1 << 20);
    ASSERT_TRUE(document);
    EXPECT_EQ(std::string(document->begin(), document->end()), showOf(shown, "Bell ").pythonDumpsText());

    // A show whose texts may all be shown is given byte for byte, however it is written.
    const std::string clean = "{\"title\":\"Caf\u00e9 \u200F\u05e9\u05dc\u05d5\u05dd\", \"n\": 1.50}\n";
    testing::writeBytes(fixture.file("show.json"), clean);
    const auto kept = ShowPackage::showDocument(fixture.package, 1 << 20);
    ASSERT_TRUE(kept);
    EXPECT_EQ(std::string(kept->begin(), kept->end()), clean);

    // Nothing for a show that does not parse, is larger than the limit, or is missing.
    testing::writeBytes(fixture.file("show.json"), std::string("{\"title\": \"\u202Eevil"));
    EXPECT_FALSE(ShowPackage::showDocument(fixture.package, 1 << 20));
    testing::writeBytes(fixture.file("show.json"), stored);
    EXPECT_FALSE(ShowPackage::showDocument(fixture.package, static_cast<std::int64_t>(stored.size()) - 1));
    EXPECT_TRUE(ShowPackage::showDocument(fixture.package, static_cast<std::int64_t>(stored.size())));
    fs::remove(fixture.file("show.json"));
    EXPECT_FALSE(ShowPackage::showDocument(fixture.package, 1 << 20));
}

// The show as the page is to read it, however the package's maker wrote it: a document whose texts may
// all be shown, byte for byte; else the same text with each value text cleaned, raw or escaped, and
// every key as it was; nothing for a document the reader refuses.
TEST(ShowPackage, GivesTheShowDocumentAsThePageIsToReadIt)
{
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const struct {
        const char* name;
        std::string stored;
        std::optional<std::string> served;  // absent: refused; the stored text itself: given unchanged
    } cases[] = {
        {"clean, with raw UTF-8, marks and wide numbers", "{\"t\": \"Caf\u00e9 \u200F\", \"n\": [1.50, NaN, +1]}", "="},
        {"clean, escaped as the package writer escapes", R"({"t": "Zo\u00eb \ud83d\ude00 \"q\"", "u": "\/"})", "="},
        {"clean, laid out anyhow", "{ \"t\" :\n\t\"a\" ,\"t\":\"b\"}\n", "="},
        {"clean values under keys with controls", "{\"k\\n\u202e\": \"v\", \"k\x07\": 1}", "="},
        {"clean, with bytes that are no UTF-8", "{\"t\": \"a\xff\xc3\"}", "="},
        {"raw control characters", "{\"t\": \"a\x07" "b\x1b[31m\r\nc\x7f\xc2\x85\"}", R"({"t": "a b [31m  c  "})"},
        {"escaped control characters", R"({"t": "a\u0007b\u001B\n\t\b\f\u007f\u0085\u0000"})", R"({"t": "a b        "})"},
        {"separators and bidirectional controls, raw", "[\"\u2028\u2029\u202A\u202E\u2066\u2069x\u200F\"]",
         "[\"      x\\u200f\"]"},
        {"separators and bidirectional controls, escaped", R"(["\u2028\u2029\u202a\u202E\u2066\u2069x\u200f"])",
         R"(["      x\u200f"])"},
        {"a top-level text", R"("\u202eevil")", R"(" evil")"},
        {"nested deep, layout and numbers kept", "{\"a\" : [ {\"b\": [\"\\n\", 1.50, NaN]} ],\n \"c\": -0}",
         "{\"a\" : [ {\"b\": [\" \", 1.50, NaN]} ],\n \"c\": -0}"},
        // Keys keep their texts. Strings the page's stricter reader would read otherwise than ours are
        // written anew with the texts ours reads (a raw control in a key, a signed escape, a lone
        // surrogate, bytes that are no UTF-8); strings written plainly stay as they are, raw UTF-8 too.
        {"keys and other strings beside a cleaned one",
         "{\"k\x07\": \"\\n\", \"k\\u0007\": \"\\u+041\", \"\\u2028\": \"\\uD800\", \"z\": \"\xff\", \"\u00e9\": \"\u00e9\", \"q\": \"\\\"\"}",
         R"({"k\u0007": " ", "k\u0007": "A", "\u2028": "\ufffd", "z": "\ufffd", )" "\"\u00e9\": \"\u00e9\", \"q\": \"\\\"\"}"},
        {"no JSON", "{\"title\": \"\u202Eevil", std::nullopt},
        {"a trailing comma", "[\"\\n\",]", std::nullopt},
        {"a byte-order mark", "\xEF\xBB\xBF{\"t\": \"\\n\"}", std::nullopt},
        {"trailing data", "{\"t\": \"\\n\"} x", std::nullopt},
        {"a single quote", "{\"t\": '\\n'}", std::nullopt},
        {"an unknown escape", R"({"t": "\n\x41"})", std::nullopt},
        {"nested too deeply", std::string(129, '[') + "\"\\n\"" + std::string(129, ']'), std::nullopt},
        {"empty", "", std::nullopt},
    };
    for (const auto& c : cases) {
        testing::writeBytes(fixture.file("show.json"), c.stored);
        const auto served = ShowPackage::showDocument(fixture.package, 1 << 20);
        ASSERT_EQ(served.has_value(), c.served.has_value()) << c.name;
        if (served) {
            EXPECT_EQ(std::string(served->begin(), served->end()), *c.served == "=" ? c.stored : *c.served) << c.name;
        }
    }
}

// A show.json of the largest size the player reads, filled by its maker with what costs a reader that
// builds the document many times the file's size (numbers, short texts, short texts of control
// characters) is checked and cleaned within a few times its size.
TEST(ShowPackage, CleansTheLargestShowDocumentWithinAFewTimesItsSize)
{
    constexpr std::size_t size = 16 << 20;
    constexpr std::int64_t allowedKilobytes = 96 << 10;
    testing::TemporaryFolder folder;
    const ShowPackageFixture fixture(folder.path());
    const std::string clean = R"({"title": "Our day", "photos": [{"id": "p1"}]})";
    const std::string hostile = R"({"title": "Our day\u0007\r\n\u202eevil", "photos": [{"id": "p1"}]})";
    const struct {
        const char* name;
        testing::ShowPadding padding;
        const std::string& show;
    } cases[] = {
        {"numbers", testing::ShowPadding::numbers, clean},
        {"numbers, title to clean", testing::ShowPadding::numbers, hostile},
        {"short texts", testing::ShowPadding::shortStrings, clean},
        {"short texts, title to clean", testing::ShowPadding::shortStrings, hostile},
        {"texts of control characters", testing::ShowPadding::controlStrings, clean},
    };
    for (const auto& c : cases) {
        const std::string stored = testing::paddedShowText(c.show, c.padding, size);
        ASSERT_EQ(stored.size(), size);
        testing::writeBytes(fixture.file("show.json"), stored);
        std::optional<std::vector<std::uint8_t>> served;
        const std::int64_t growth = testing::residentGrowth([&] { served = ShowPackage::showDocument(fixture.package, size); });
        ASSERT_TRUE(served) << c.name;
        EXPECT_LT(growth, allowedKilobytes) << c.name << ": " << growth / 1024 << " MB";

        // Every value text of what is served may be shown; the title reads cleaned.
        const std::string_view text(reinterpret_cast<const char*>(served->data()), served->size());
        std::int64_t strings = 0, unshown = 0;
        std::string title;
        scanJSON(text, [&](const JSONString& string) {
            ++strings;
            if (!string.key && !isShownText(string.text))
                ++unshown;
            if (strings == 2)
                title = string.text;
        });
        EXPECT_EQ(unshown, 0) << c.name;
        EXPECT_EQ(title, &c.show == &clean ? "Our day" : "Our day    evil") << c.name;
        if (&c.show == &clean && c.padding != testing::ShowPadding::controlStrings) {
            EXPECT_TRUE(text == stored) << c.name << ": a clean show is given unchanged";
        }
    }
}

}  // namespace
}  // namespace rirazovar
