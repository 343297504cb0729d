#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/private_temporary.h"
#include "engine/selection/uploads.h"
#include "tests/support/environment.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"
#include "tests/support/zip_fixtures.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

using testing::ZipEntry;

// What the user chose, in a scratch folder, and a private temporary folder of the test's own.
class Choice {
public:
    Choice() : cacheVariable("XDG_CACHE_HOME", (scratch / "cache").string()) {}

    // A file below the scratch folder, its folders made first.
    fs::path file(const std::string& relative, const std::string& bytes = "x") const
    {
        const fs::path path = scratch / relative;
        fs::create_directories(path.parent_path());
        testing::writeBytes(path, bytes);
        return path;
    }
    fs::path zip(const std::string& relative, const std::vector<ZipEntry>& entries) const
    {
        const fs::path path = scratch / relative;
        fs::create_directories(path.parent_path());
        testing::writeZip(path, entries);
        return path;
    }

    // The paths of the expansion below the scratch folder or below its temporary folder ("tmp/…").
    [[nodiscard]] std::vector<std::string> names(const Uploads::Expansion& expansion) const
    {
        std::vector<std::string> names;
        for (const fs::path& file : expansion.files) {
            if (expansion.temporary && file.string().starts_with(expansion.temporary->string() + "/"))
                names.push_back("tmp/" + file.lexically_relative(*expansion.temporary).string());
            else
                names.push_back(file.lexically_relative(scratch.path()).string());
        }
        return names;
    }

    testing::TemporaryFolder scratch;
    testing::ScopedVariable cacheVariable;
};

using Names = std::vector<std::string>;

TEST(UploadsExpand, SortsByFileNameAsAFileManagerLists)
{
    const Choice choice;
    const std::vector<fs::path> urls = {choice.file("b/10.jpg"), choice.file("a/2.jpg"), choice.file("1.jpg"),
                                        choice.file("Photo.JPEG"), choice.file("photo 3.png")};
    for (const bool archives : {false, true}) {
        const auto expansion = Uploads::expand(urls, archives);
        EXPECT_EQ(choice.names(expansion), (Names{"1.jpg", "a/2.jpg", "b/10.jpg", "photo 3.png", "Photo.JPEG"}))
            << archives;
        EXPECT_FALSE(expansion.temporary);
    }
}

TEST(UploadsExpand, TakesFilesByExtensionOrUnpacksArchives)
{
    const Choice choice;
    const std::vector<fs::path> urls = {choice.file("notes.txt"), choice.file("video.MOV"),
                                        choice.zip("album.ZIP", {{"inside.jpg", "i"}, {"readme.txt", "r"}}),
                                        choice.file(".hidden.jpg"), choice.file("missing/../gone.heic")};
    fs::remove(urls.back());
    const struct {
        bool archives;
        Names names;
    } cases[] = {
        // Only media files; a hidden file chosen by itself is taken like any other.
        {false, {".hidden.jpg", "missing/../gone.heic", "video.MOV"}},
        // Every file, and the media files of the archive.
        {true, {".hidden.jpg", "missing/../gone.heic", "tmp/1/inside.jpg", "notes.txt", "video.MOV"}},
    };
    for (const auto& c : cases) {
        const auto expansion = Uploads::expand(urls, c.archives);
        EXPECT_EQ(choice.names(expansion), c.names) << c.archives;
        EXPECT_EQ(expansion.temporary.has_value(), c.archives) << c.archives;
        if (expansion.temporary)
            fs::remove_all(*expansion.temporary);
    }
}

TEST(UploadsExpand, GathersFoldersWithoutHiddenEntriesOrLinks)
{
    const Choice choice;
    choice.file("album/b.jpg");
    choice.file("album/deep/er/a.tif");
    choice.file("album/notes.txt");
    choice.file("album/.hidden.jpg");
    choice.file("album/.cache/c.jpg");
    choice.file("album/__MACOSX/._b.jpg");
    choice.file("elsewhere/linked.jpg");
    choice.file("elsewhere/folder/inside.jpg");
    fs::create_symlink(choice.scratch / "elsewhere/linked.jpg", choice.scratch / "album/link.jpg");
    fs::create_directory_symlink(choice.scratch / "elsewhere/folder", choice.scratch / "album/folder-link");
    fs::create_directory_symlink(choice.scratch / "album", choice.scratch / "album/loop");

    const std::vector<fs::path> urls = {choice.scratch / "album"};
    EXPECT_EQ(choice.names(Uploads::expand(urls, false)), (Names{"album/deep/er/a.tif", "album/b.jpg"}));
}

TEST(UploadsExpand, ArchivesShareOneTemporaryFolderEachInItsOwnFolder)
{
    const Choice choice;
    const std::vector<fs::path> urls = {
        choice.zip("one.zip", {{"2.jpg", "one"}, {"__MACOSX/._2.jpg", "fork"}, {"sub/.DS_Store", "finder"}}),
        choice.zip("two.zip", {{"photos/1.jpg", "two"}, {"photos/2.jpg", "two again"}}),
        choice.file("broken.zip", "PK\x03\x04 not really"),
    };
    const auto expansion = Uploads::expand(urls, true);
    ASSERT_TRUE(expansion.temporary);
    // Equal names keep the order they were found in.
    EXPECT_EQ(choice.names(expansion), (Names{"tmp/2/photos/1.jpg", "tmp/1/2.jpg", "tmp/2/photos/2.jpg"}));
    EXPECT_EQ(testing::readText(*expansion.temporary / "2/photos/2.jpg"), "two again");
    // The broken archive has its folder, empty.
    EXPECT_TRUE(fs::is_empty(*expansion.temporary / "3"));
    // In the user's private temporary folder, which the caller empties.
    EXPECT_EQ(expansion.temporary->parent_path(), choice.scratch / "cache/Rirazovar/tmp");
    EXPECT_TRUE(expansion.temporary->filename().string().starts_with("unzip-"));
    fs::remove_all(*expansion.temporary);
}

TEST(UploadsExpand, ABrokenArchiveAloneStillGivesItsFolder)
{
    const Choice choice;
    const std::vector<fs::path> urls = {choice.file("broken.zip", "this is no zip")};
    const auto expansion = Uploads::expand(urls, true);
    EXPECT_TRUE(expansion.files.empty());
    ASSERT_TRUE(expansion.temporary);
    EXPECT_TRUE(fs::is_directory(*expansion.temporary));
    fs::remove_all(*expansion.temporary);
}

TEST(UploadsExpand, TheLimitsHoldOverAllArchivesOfOneCall)
{
    const Choice choice;
    const std::vector<fs::path> urls = {
        choice.zip("one.zip", {{"a.jpg", "1"}, {"b.jpg", "2"}}),
        choice.zip("two.zip", {{"c.jpg", "3"}, {"d.jpg", "4"}}),
        choice.zip("three.zip", {{"e.jpg", "5"}}),
    };
    const auto expansion = Uploads::expand(urls, true, {1 << 20, 1 << 20, 3});
    EXPECT_EQ(choice.names(expansion), (Names{"tmp/1/a.jpg", "tmp/1/b.jpg", "tmp/2/c.jpg"}));
    fs::remove_all(*expansion.temporary);
    // The defaults let the caller see one file more than it takes.
    EXPECT_EQ(Uploads::UnpackLimits{}.files, Uploads::maxFilesAtOnce + 1);
}

// The user hears why an archive was not unpacked whole; the files written whole before come back, and
// an archive after a bomb still unpacks, while a disk without room ends the unpacking of the rest.
TEST(UploadsExpand, SaysWhyAnArchiveWasNotUnpackedWhole)
{
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    const std::string bomb(8 * mebibyte, '\0');
    const std::string diskNearlyFull = "A .zip was not unpacked completely: the disk is nearly full. The files unpacked "
                                       "until then are added.";
    const std::string growsFar = "A .zip was not unpacked completely: it grows to far more than its own size, which "
                                 "archives of photos and videos never do. The files unpacked until then are added.";
    const struct {
        const char* name;
        std::optional<std::uint64_t> room;  // at the start, less what the unpacking writes; none: not told
        std::uint64_t bombAllowance;
        Names files;
        std::optional<std::string> message;
    } cases[] = {
        {"room enough", 64 * mebibyte, 64 * mebibyte, {"tmp/1/a.jpg", "tmp/1/b.jpg", "tmp/1/c.jpg", "tmp/2/d.jpg"},
         std::nullopt},
        {"a bomb", 64 * mebibyte, mebibyte, {"tmp/1/a.jpg", "tmp/2/d.jpg"}, growsFar},
        {"a disk nearly full", 4 * mebibyte, 64 * mebibyte, {"tmp/1/a.jpg"}, diskNearlyFull},
        {"a disk that does not tell", std::nullopt, 64 * mebibyte,
         {"tmp/1/a.jpg", "tmp/1/b.jpg", "tmp/1/c.jpg", "tmp/2/d.jpg"}, std::nullopt},
    };
    for (const auto& c : cases) {
        const Choice choice;
        const std::vector<fs::path> urls = {choice.zip("one.zip", {{"a.jpg", "1"}, {"b.jpg", bomb}, {"c.jpg", "3"}}),
                                            choice.zip("two.zip", {{"d.jpg", "4"}})};
        Uploads::UnpackLimits limits;
        limits.bombAllowance = c.bombAllowance;
        // Each archive's folder lies in the expansion's one temporary folder.
        limits.room = [room = c.room](const fs::path& folder) -> std::optional<std::uint64_t> {
            if (!room)
                return std::nullopt;
            std::uint64_t written = 0;
            for (const auto& entry : fs::recursive_directory_iterator(folder.parent_path()))
                if (entry.is_regular_file())
                    written += entry.file_size();
            return *room - std::min(*room, written);
        };
        const auto expansion = Uploads::expand(urls, true, limits);
        EXPECT_EQ(choice.names(expansion), c.files) << c.name;
        EXPECT_EQ(expansion.unpackingStopped, c.message) << c.name;
        fs::remove_all(*expansion.temporary);
    }
}

TEST(UploadsExpand, TheDisksMarginGrowsWithItsSizeWithinBounds)
{
    constexpr std::uint64_t gibibyte = std::uint64_t{1} << 30;
    const struct {
        std::uint64_t size;
        std::uint64_t margin;
    } cases[] = {
        {0, gibibyte},
        {8 * gibibyte, gibibyte},
        {20 * gibibyte, gibibyte},
        {60 * gibibyte, 3 * gibibyte},
        {200 * gibibyte, 10 * gibibyte},
        {4096 * gibibyte, 10 * gibibyte},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Uploads::diskMargin(c.size), c.margin) << c.size;
    // The room the disk of the test tells is what it has free beyond that margin, at most.
    const testing::TemporaryFolder folder;
    const auto room = Uploads::roomOnDisk(folder.path());
    ASSERT_TRUE(room);
    EXPECT_LE(*room, fs::space(folder.path()).available);
    EXPECT_FALSE(Uploads::roomOnDisk(folder / "missing"));
}

// Nesting costs an archive a few bytes per folder: with the default limits, files nested thousands of
// folders deep make no folder at all, and the one file within the depth limit still comes back.
TEST(UploadsExpand, DeeplyNestedArchivesMakeFewFolders)
{
    const Choice choice;
    std::vector<ZipEntry> entries;
    for (int chain = 0; chain < 20; ++chain) {
        std::string name = "chain" + std::to_string(chain) + "/";
        for (int level = 0; level < 1500; ++level)
            name += "d/";
        entries.push_back({name + "deep.jpg", "deep"});
    }
    std::string shallow;
    for (std::size_t level = 0; level < Uploads::UnpackLimits{}.depth; ++level)
        shallow += "s/";
    entries.push_back({shallow + "shallow.jpg", "shallow"});
    const std::vector<fs::path> urls = {choice.zip("deep.zip", entries)};
    const auto expansion = Uploads::expand(urls, true);
    ASSERT_TRUE(expansion.temporary);
    ASSERT_EQ(expansion.files.size(), 1u);
    EXPECT_EQ(expansion.files.front().filename(), "shallow.jpg");
    std::size_t folders = 0;
    for (const auto& entry : fs::recursive_directory_iterator(*expansion.temporary / "1"))
        folders += entry.is_directory() ? 1 : 0;
    EXPECT_EQ(folders, Uploads::UnpackLimits{}.depth);
    fs::remove_all(*expansion.temporary);
}

TEST(UploadsExpand, WithoutAPrivateFolderArchivesGiveNothing)
{
    const Choice choice;
    fs::create_directories(choice.scratch / "cache/Rirazovar");
    fs::create_directory_symlink(choice.scratch.path(), choice.scratch / "cache/Rirazovar/tmp");
    const std::vector<fs::path> urls = {choice.zip("one.zip", {{"a.jpg", "1"}}), choice.file("b.jpg")};
    const auto expansion = Uploads::expand(urls, true);
    EXPECT_EQ(choice.names(expansion), Names{"b.jpg"});
    EXPECT_FALSE(expansion.temporary);
}

TEST(UploadsIsoDate, ReadsSixNumbersOfExifAndTiffDates)
{
    const struct {
        const char* text;
        const char* date;  // nullptr: none
    } cases[] = {
        {"2023:05:01 12:30:45", "2023-05-01T12:30:45"},
        {"2023:05:01  12:30:45", "2023-05-01T12:30:45"},  // runs of separators count once
        {" 2023:05:01 12:30:45 ", "2023-05-01T12:30:45"},
        {"2023::05:01 12:30:45", "2023-05-01T12:30:45"},
        {"2023:5:1 7:3:9", "2023-05-01T07:03:09"},
        {"2023:02:31 08:00:00", "2023-02-31T08:00:00"},  // the day is not checked against the month
        {"+023:05:01 12:30:45", "0023-05-01T12:30:45"},  // four characters, the sign among them
        {"2023:+05:01 12:30:45", "2023-05-01T12:30:45"},
        {"2023:12:31 23:59:59", "2023-12-31T23:59:59"},
        {"0000:01:01 00:00:00", "0000-01-01T00:00:00"},
        {"2023-05-01 12:30:45", nullptr},  // dashes are no separators
        {"0000:00:00 00:00:00", nullptr},
        {"23:05:01 12:30:45", nullptr},  // a two-digit year
        {"02023:05:01 12:30:45", nullptr},
        {"2023:13:01 12:30:45", nullptr},
        {"2023:00:01 12:30:45", nullptr},
        {"2023:05:32 12:30:45", nullptr},
        {"2023:05:01 24:00:00", nullptr},
        {"2023:05:01 12:60:00", nullptr},
        {"2023:05:01 12:30:60", nullptr},
        {"2023:05:01 12:30", nullptr},
        {"2023:05:01 12:30:45:00", nullptr},
        {"2023:05:01 12:30:4x", nullptr},
        {"2023:05:01 12:30:-5", nullptr},
        {"2023:05:01 12:30:99999999999999999999", nullptr},
        {"", nullptr},
    };
    for (const auto& c : cases) {
        const auto date = Uploads::isoDate(c.text);
        if (c.date == nullptr)
            EXPECT_FALSE(date) << c.text << " gave " << date.value_or("");
        else
            EXPECT_EQ(date, c.date) << c.text;
    }
}

}  // namespace
}  // namespace rirazovar
