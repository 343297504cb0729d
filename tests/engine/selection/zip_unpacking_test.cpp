#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/selection/zip_unpacking.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"
#include "tests/support/zip_fixtures.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

using testing::ZipEntry;
using Kind = ZipEntry::Kind;
using ZipUnpacking::Paths;

// A scratch folder holding the archive, the folder it is unpacked into, and a folder outside that
// hostile entries aim at.
class Unpacking {
public:
    Unpacking()
    {
        fs::create_directories(folder());
        fs::create_directories(outside());
    }

    [[nodiscard]] fs::path archive() const { return scratch / "archive.zip"; }
    [[nodiscard]] fs::path folder() const { return scratch / "unpacked"; }
    [[nodiscard]] fs::path outside() const { return scratch / "outside"; }

    // Unpacks the archive the chosen way; false when this process cannot take that way.
    bool unpack(Paths paths, const Uploads::UnpackLimits& limits = {})
    {
        return ZipUnpacking::unpack(archive(), folder(), limits, tally, paths);
    }

    // Every entry below the scratch folder but the archive, with a file's bytes, a link's target or
    // "/" for a folder, in name order; nothing is followed.
    [[nodiscard]] std::vector<std::string> listing() const
    {
        std::vector<std::string> lines;
        for (const auto& entry : fs::recursive_directory_iterator(scratch.path())) {
            std::string line = entry.path().lexically_relative(scratch.path()).string();
            if (line == "archive.zip")
                continue;
            if (entry.is_symlink())
                line += " -> " + fs::read_symlink(entry.path()).string();
            else if (entry.is_regular_file())
                line += ": " + testing::readText(entry.path());
            else
                line += "/";
            lines.push_back(line);
        }
        std::sort(lines.begin(), lines.end());
        return lines;
    }

    testing::TemporaryFolder scratch;
    ZipUnpacking::Tally tally;
};

const Paths bothWays[] = {Paths::relative, Paths::absolute};

const char* nameOf(Paths paths)
{
    return paths == Paths::relative ? "relative" : "absolute";
}

TEST(ZipUnpacking, WritesOnlyMediaFilesInsideTheArchivesFolder)
{
    for (const Paths paths : bothWays) {
        Unpacking unpacking;
        const std::string outside = unpacking.outside().string();
        const std::vector<ZipEntry> entries = {
            {"ok.jpg", "plain"},
            {"sub/deeper/ok.JPG", "nested, any case"},
            {"./dot/ok.heic", "a leading dot part"},
            {"../climb.jpg", "climbs out"},
            {"a/../../climb2.jpg", "climbs out later"},
            {outside + "/absolute.jpg", "absolute"},
            {"link", outside, Kind::symlink},
            {"link/through.jpg", "through the link"},
            {"outlink.jpg", outside + "/target.jpg", Kind::symlink},
            {"folder/", "", Kind::folder},
            {".hidden.jpg", "hidden"},
            {".hidden/inside.jpg", "in a hidden folder"},
            {"__MACOSX/._ok.jpg", "resource fork"},
            {"notes.txt", "no media"},
            {"movie.MOV", "a video"},
        };
        testing::writeZip(unpacking.archive(), entries);
        // The archive holds the names as they were meant, hostile ones included.
        std::vector<std::string> written;
        for (const ZipEntry& entry : entries)
            written.push_back(entry.name);
        ASSERT_EQ(testing::zipEntryNames(unpacking.archive()), written);

        const fs::path workingFolder = fs::current_path();
        if (!unpacking.unpack(paths)) {
            ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
            continue;  // a sandbox that gives no thread a working folder of its own
        }
        EXPECT_EQ(fs::current_path(), workingFolder) << nameOf(paths);
        EXPECT_EQ(unpacking.listing(), (std::vector<std::string>{
                                           "outside/",
                                           "unpacked/",
                                           "unpacked/dot/",
                                           "unpacked/dot/ok.heic: a leading dot part",
                                           "unpacked/link/",
                                           "unpacked/link/through.jpg: through the link",
                                           "unpacked/movie.MOV: a video",
                                           "unpacked/ok.jpg: plain",
                                           "unpacked/sub/",
                                           "unpacked/sub/deeper/",
                                           "unpacked/sub/deeper/ok.JPG: nested, any case",
                                       }))
            << nameOf(paths);
        EXPECT_EQ(unpacking.tally.files, 5u) << nameOf(paths);
        EXPECT_FALSE(unpacking.tally.full) << nameOf(paths);
    }
}

TEST(ZipUnpacking, NoLinkOnDiskLetsAFileOut)
{
    // A link already in the folder (none of the archive's making) is not written through either.
    for (const Paths paths : bothWays) {
        Unpacking unpacking;
        fs::create_directory_symlink(unpacking.outside(), unpacking.folder() / "album");
        testing::writeZip(unpacking.archive(), {{"album/photo.jpg", "through a link on disk"}, {"kept.jpg", "kept"}});
        if (!unpacking.unpack(paths)) {
            ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
            continue;
        }
        EXPECT_TRUE(fs::is_empty(unpacking.outside())) << nameOf(paths);
        EXPECT_EQ(testing::readText(unpacking.folder() / "kept.jpg"), "kept") << nameOf(paths);
    }
}

TEST(ZipUnpacking, RefusesEncryptedEntries)
{
    for (const Paths paths : bothWays) {
        Unpacking unpacking;
        testing::writeZip(unpacking.archive(), {{"secret.jpg", "encrypted"}}, "passphrase");
        if (!unpacking.unpack(paths)) {
            ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
            continue;
        }
        EXPECT_TRUE(fs::is_empty(unpacking.folder())) << nameOf(paths);
        EXPECT_EQ(unpacking.tally.files, 0u) << nameOf(paths);
    }
}

TEST(ZipUnpacking, LimitsHoldOnTheBytesWritten)
{
    const std::string ten(10, 'x');
    const std::vector<ZipEntry> entries = {
        {"1.jpg", ten}, {"2.jpg", std::string(1000, 'z')}, {"3.jpg", ten}, {"4.jpg", ten}, {"5.jpg", ten},
    };
    const struct {
        const char* name;
        Uploads::UnpackLimits limits;
        std::vector<std::string> files;
        bool full;
    } cases[] = {
        // A file beyond its limit is dropped (its compressed size is small: the limit is on what is
        // written) and the unpacking goes on.
        {"a file too large", {100, 1 << 20, 10}, {"1.jpg", "3.jpg", "4.jpg", "5.jpg"}, false},
        // The bytes of one expansion: the file that would pass them is dropped, and unpacking ends.
        {"too many bytes", {2000, 1015, 10}, {"1.jpg", "2.jpg"}, true},
        {"too many files", {2000, 1 << 20, 3}, {"1.jpg", "2.jpg", "3.jpg"}, true},
        {"exactly at the limits", {1000, 1040, 5}, {"1.jpg", "2.jpg", "3.jpg", "4.jpg", "5.jpg"}, false},
    };
    for (const Paths paths : bothWays) {
        for (const auto& c : cases) {
            Unpacking unpacking;
            testing::writeZip(unpacking.archive(), entries);
            if (!unpacking.unpack(paths, c.limits)) {
                ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
                continue;
            }
            std::vector<std::string> files;
            for (const auto& entry : fs::directory_iterator(unpacking.folder()))
                files.push_back(entry.path().filename().string());
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, c.files) << c.name << ", " << nameOf(paths);
            EXPECT_EQ(unpacking.tally.full, c.full) << c.name << ", " << nameOf(paths);
            EXPECT_EQ(unpacking.tally.files, c.files.size()) << c.name << ", " << nameOf(paths);
            EXPECT_LE(unpacking.tally.bytes, c.limits.totalBytes) << c.name << ", " << nameOf(paths);
        }
    }
}

// Each file's folders are made for it, so an archive could make many and deep ones with few bytes:
// the folders made count among the limits, and a file deeper than the limit is passed over.
TEST(ZipUnpacking, FoldersAndDepthCountAmongTheLimits)
{
    const std::vector<ZipEntry> entries = {
        {"a/1.jpg", "1"}, {"a/b/2.jpg", "2"}, {"a/b/c/3.jpg", "3"}, {"d/4.jpg", "4"}, {"e/f/5.jpg", "5"}, {"6.jpg", "6"},
    };
    const struct {
        const char* name;
        std::size_t folders, depth;
        std::vector<std::string> files;
        std::size_t made;
        bool full;
    } cases[] = {
        {"a file too deep", 100, 2, {"6.jpg", "a/1.jpg", "a/b/2.jpg", "d/4.jpg", "e/f/5.jpg"}, 5, false},
        {"too many folders", 3, 32, {"a/1.jpg", "a/b/2.jpg", "a/b/c/3.jpg"}, 3, true},
        {"exactly at the limits", 6, 3, {"6.jpg", "a/1.jpg", "a/b/2.jpg", "a/b/c/3.jpg", "d/4.jpg", "e/f/5.jpg"}, 6, false},
    };
    for (const Paths paths : bothWays) {
        for (const auto& c : cases) {
            Unpacking unpacking;
            testing::writeZip(unpacking.archive(), entries);
            if (!unpacking.unpack(paths, {1 << 20, 1 << 20, 10, c.folders, c.depth})) {
                ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
                continue;
            }
            std::vector<std::string> files;
            std::size_t folders = 0;
            for (const auto& entry : fs::recursive_directory_iterator(unpacking.folder())) {
                if (entry.is_directory())
                    ++folders;
                else
                    files.push_back(entry.path().lexically_relative(unpacking.folder()).string());
            }
            std::sort(files.begin(), files.end());
            EXPECT_EQ(files, c.files) << c.name << ", " << nameOf(paths);
            EXPECT_EQ(folders, c.made) << c.name << ", " << nameOf(paths);
            EXPECT_EQ(unpacking.tally.folders, c.made) << c.name << ", " << nameOf(paths);
            EXPECT_EQ(unpacking.tally.full, c.full) << c.name << ", " << nameOf(paths);
        }
    }
}

// A working folder that is the given one for the life of the value.
class WorkingFolder {
public:
    explicit WorkingFolder(const fs::path& folder) : previous_(fs::current_path()) { fs::current_path(folder); }
    ~WorkingFolder() { fs::current_path(previous_); }
    WorkingFolder(const WorkingFolder&) = delete;
    WorkingFolder& operator=(const WorkingFolder&) = delete;

private:
    fs::path previous_;
};

TEST(ZipUnpacking, ARelativeArchiveNameIsTakenFromTheCallersWorkingFolder)
{
    for (const Paths paths : bothWays) {
        Unpacking unpacking;
        testing::writeZip(unpacking.archive(), {{"photos/1.jpg", "one"}});
        const WorkingFolder working(unpacking.scratch.path());
        if (!ZipUnpacking::unpack("archive.zip", "unpacked", {}, unpacking.tally, paths)) {
            ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
            continue;
        }
        EXPECT_EQ(testing::readText(unpacking.folder() / "photos/1.jpg"), "one") << nameOf(paths);
        EXPECT_EQ(unpacking.tally.files, 1u) << nameOf(paths);
    }
}

TEST(ZipUnpacking, AFullTallyUnpacksNothingMore)
{
    Unpacking unpacking;
    testing::writeZip(unpacking.archive(), {{"1.jpg", "one"}});
    unpacking.tally.full = true;
    ZipUnpacking::unpack(unpacking.archive(), unpacking.folder(), {}, unpacking.tally);
    EXPECT_TRUE(fs::is_empty(unpacking.folder()));
}

TEST(ZipUnpacking, WhatIsNoZipGivesNothing)
{
    for (const std::string& bytes : {std::string(), std::string("PK\x03\x04 broken"), std::string("Rar!\x1A\x07\x00", 7)}) {
        Unpacking unpacking;
        testing::writeBytes(unpacking.archive(), bytes);
        ZipUnpacking::unpack(unpacking.archive(), unpacking.folder(), {}, unpacking.tally);
        EXPECT_TRUE(fs::is_empty(unpacking.folder())) << bytes.size();
    }
}

}  // namespace
}  // namespace rirazovar
