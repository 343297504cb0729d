#include "engine/shows/show_package.h"

#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/json.h"
#include "tests/support/image_fixtures.h"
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

}  // namespace
}  // namespace rirazovar
