#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/selection/zip_unpacking.h"
#include "tests/support/environment.h"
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

TEST(ZipUnpacking, ARelativeArchiveNameIsTakenFromTheCallersWorkingFolder)
{
    for (const Paths paths : bothWays) {
        Unpacking unpacking;
        testing::writeZip(unpacking.archive(), {{"photos/1.jpg", "one"}});
        const testing::WorkingFolder working(unpacking.scratch.path());
        if (!ZipUnpacking::unpack("archive.zip", "unpacked", {}, unpacking.tally, paths)) {
            ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
            continue;
        }
        EXPECT_EQ(testing::readText(unpacking.folder() / "photos/1.jpg"), "one") << nameOf(paths);
        EXPECT_EQ(unpacking.tally.files, 1u) << nameOf(paths);
    }
}

// Bytes that do not shrink in a zip, as a photo's.
std::string noise(std::size_t size, std::uint32_t seed)
{
    std::string bytes(size, '\0');
    for (char& byte : bytes) {
        seed = seed * 1664525u + 1013904223u;
        byte = static_cast<char>(seed >> 24);
    }
    return bytes;
}

std::uint64_t bytesBelow(const fs::path& folder)
{
    std::uint64_t bytes = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
        if (entry.is_regular_file())
            bytes += entry.file_size();
    return bytes;
}

std::vector<std::string> filesIn(const fs::path& folder)
{
    std::vector<std::string> files;
    for (const auto& entry : fs::directory_iterator(folder))
        files.push_back(entry.path().filename().string());
    std::sort(files.begin(), files.end());
    return files;
}

// A zip bomb on a disk with little room: the unpacking asks the disk's room before it writes and stops
// with the disk's margin kept, the files written whole before it kept and none written in part.
TEST(ZipUnpacking, AZipBombStopsWithTheDisksMarginKept)
{
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    for (const Paths paths : bothWays) {
        Unpacking unpacking;
        testing::writeZip(unpacking.archive(), {{"1.jpg", noise(mebibyte, 1)},
                                                {"2.jpg", std::string(8 * mebibyte, '\0')},
                                                {"3.jpg", std::string(8 * mebibyte, '\0')},
                                                {"4.jpg", std::string(8 * mebibyte, '\0')},
                                                {"5.jpg", noise(1000, 2)}});
        ASSERT_LT(fs::file_size(unpacking.archive()), 2 * mebibyte);
        // A disk of 100 GiB whose free space is its margin and 20 MiB; what the unpacking writes is
        // all that changes on it.
        const std::uint64_t margin = Uploads::diskMargin(std::uint64_t{100} << 30);
        const std::uint64_t freeAtStart = margin + 20 * mebibyte;
        const fs::path folder = unpacking.folder();
        int asked = 0;
        Uploads::UnpackLimits limits;
        limits.room = [&](const fs::path& where) -> std::optional<std::uint64_t> {
            ++asked;
            EXPECT_EQ(fs::canonical(where), fs::canonical(folder));
            const std::uint64_t free = freeAtStart - bytesBelow(folder);
            return free > margin ? free - margin : 0;
        };
        if (!unpacking.unpack(paths, limits)) {
            ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
            continue;
        }
        EXPECT_EQ(filesIn(folder), (std::vector<std::string>{"1.jpg", "2.jpg", "3.jpg"})) << nameOf(paths);
        EXPECT_GE(freeAtStart - bytesBelow(folder), margin) << nameOf(paths);
        EXPECT_TRUE(unpacking.tally.full) << nameOf(paths);
        EXPECT_EQ(unpacking.tally.shortfall, ZipUnpacking::Shortfall::diskRoom) << nameOf(paths);
        EXPECT_EQ(unpacking.tally.files, 3u) << nameOf(paths);
        EXPECT_GE(asked, 1) << nameOf(paths);
    }
}

// An archive that writes far more than its own size, past the first allowance, stops as a bomb; one of
// photos, which barely shrink, never does. A bomb stops only its own archive.
TEST(ZipUnpacking, AnArchiveGrowingFarBeyondItsSizeStopsAsABomb)
{
    constexpr std::uint64_t mebibyte = std::uint64_t{1} << 20;
    Uploads::UnpackLimits limits;
    limits.bombAllowance = mebibyte;
    const struct {
        const char* name;
        std::vector<ZipEntry> entries;
        std::vector<std::string> files;
        ZipUnpacking::Shortfall shortfall;
    } cases[] = {
        {"a bomb", {{"1.jpg", noise(100'000, 3)}, {"2.jpg", std::string(4 * mebibyte, 'a')}, {"3.jpg", "three"}},
         {"1.jpg"}, ZipUnpacking::Shortfall::bomb},
        {"a bomb within its allowance", {{"1.jpg", std::string(mebibyte / 2, 'a')}, {"2.jpg", "two"}},
         {"1.jpg", "2.jpg"}, ZipUnpacking::Shortfall::none},
        {"photos past the allowance", {{"1.jpg", noise(mebibyte, 4)}, {"2.jpg", noise(mebibyte, 5)},
                                       {"3.jpg", noise(mebibyte, 6)}},
         {"1.jpg", "2.jpg", "3.jpg"}, ZipUnpacking::Shortfall::none},
    };
    for (const Paths paths : bothWays) {
        for (const auto& c : cases) {
            Unpacking unpacking;
            testing::writeZip(unpacking.archive(), c.entries);
            if (!unpacking.unpack(paths, limits)) {
                ASSERT_EQ(paths, Paths::relative) << "the absolute way is always open";
                continue;
            }
            EXPECT_EQ(filesIn(unpacking.folder()), c.files) << c.name << ", " << nameOf(paths);
            EXPECT_EQ(unpacking.tally.shortfall, c.shortfall) << c.name << ", " << nameOf(paths);
            EXPECT_FALSE(unpacking.tally.full) << c.name << ", " << nameOf(paths);
            EXPECT_LE(unpacking.tally.bytes, std::max(limits.bombAllowance, 16 * fs::file_size(unpacking.archive())))
                << c.name << ", " << nameOf(paths);
        }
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
