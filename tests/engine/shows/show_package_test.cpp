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

}  // namespace
}  // namespace rirazovar
