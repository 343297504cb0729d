#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/sqlite_database.h"
#include "engine/imaging/image_files.h"
#include "engine/print/original_exporter.h"
#include "engine/print/print_error.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/shared_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::PhotosLibraryFixture;
using testing::TemporaryFolder;
using testing::listing;
using testing::readText;
using Asset = PhotosLibraryFixture::Asset;
using Clock = std::chrono::steady_clock;

std::string notInLibrary(const std::string& uuid)
{
    return "Photo " + uuid + " is not in this Photos library. Replace this photo in the mosaic, then prepare the print again.";
}

std::string keptInICloud(const std::string& uuid)
{
    return "Photo " + uuid + " is kept only in iCloud: the Photos library folder holds no copy of it. Download the "
           "originals on the Mac this library comes from, or replace this photo in the mosaic.";
}

const std::string accessRefused = "The Photos library folder can’t be read. Check its permissions: this user must be "
                                  "allowed to read the folder and everything in it. Then resume.";

// What an export gave: the names of the files written, or the error's kind, retry rule and text.
struct Outcome {
    std::vector<std::string> files;
    std::optional<PrintError::Kind> kind;
    bool retryable = false;
    std::string text;
};

Outcome exporting(const OriginalExporter& exporter, const std::string& uuid, const std::filesystem::path& into,
                  const OriginalExporter::Tick& tick = {})
{
    Outcome outcome;
    try {
        for (const auto& file : exporter.exportOriginal(uuid, into, tick)) {
            EXPECT_EQ(file.parent_path(), into);
            outcome.files.push_back(file.filename().string());
        }
    } catch (const PrintError& error) {
        outcome.kind = error.kind();
        outcome.retryable = error.retryable();
        outcome.text = error.what();
    }
    return outcome;
}

// Waits until the folder holds nothing more: a copy thread that the export gave up on removes its
// file when its copy ends, a moment after the export.
bool becomesEmpty(const std::filesystem::path& folder)
{
    for (int i = 0; i < 500; ++i) {
        if (listing(folder).empty())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

TEST(LibraryFileExporter, CopiesTheRenderOrTheOriginalOrSaysWhyItCannot)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.add(Asset{});                                              // 1: an original
    fixture.add(Asset{.adjustments = 2, .render = true});              // 2: edited, with its render
    fixture.add(Asset{.render = true});                                // 3: a render, though not marked edited
    fixture.add(Asset{.hidden = true});                                // 4
    fixture.add(Asset{.burstPick = 2});                                // 5: a burst photo Photos did not pick
    fixture.add(Asset{.original = false});                             // 6: only in iCloud
    fixture.add(Asset{.adjustments = 2});                              // 7: edited, its render only in iCloud
    fixture.add(Asset{.kind = 1});                                     // 8: a video
    fixture.add(Asset{.trashed = true});                               // 9
    fixture.add(Asset{.filename = "IMG_0042.HEIC"});                   // 10: the library's own name
    const auto library = fixture.write(folder.path());
    const LibraryFileExporter exporter(library);
    const auto uuid = PhotosLibraryFixture::assetUUID;
    const auto original = [&](std::int64_t key) {
        return library / "originals" / uuid(key).substr(0, 1) / (uuid(key) + ".jpeg");
    };
    const auto render = [&](std::int64_t key) {
        return library / "resources" / "renders" / uuid(key).substr(0, 1) / (uuid(key) + "_1_201_a.jpeg");
    };
    const auto failed = PrintError::Kind::failed;

    const struct {
        const char* name;
        std::string uuid;
        std::optional<std::filesystem::path> copied;  // the library's file the export must copy
        std::optional<PrintError::Kind> kind;
        std::string text;
    } cases[] = {
        {"an original", uuid(1), original(1), {}, ""},
        {"the render of an edited photo", uuid(2), render(2), {}, ""},
        {"a render without the edited flag", uuid(3), render(3), {}, ""},
        {"a hidden photo", uuid(4), original(4), {}, ""},
        {"a burst photo", uuid(5), original(5), {}, ""},
        {"a photo with its own file name", uuid(10), library / "originals" / uuid(10).substr(0, 1) / "IMG_0042.HEIC", {}, ""},
        {"a photo only in iCloud", uuid(6), {}, failed, keptInICloud(uuid(6))},
        {"an edited photo without its render", uuid(7), {}, failed,
         "Photo " + uuid(7) + " is edited, but the Photos library folder holds no full-size copy of the edit. "
                              "Download the originals on the Mac this library comes from, or replace this photo in the mosaic."},
        {"a video", uuid(8), {}, failed,
         "Photo " + uuid(8) + " has no exportable image. Replace this photo in the mosaic, then prepare the print again."},
        {"a trashed photo", uuid(9), {}, failed, notInLibrary(uuid(9))},
        {"an unknown UUID", PhotosLibraryFixture::uuid(99), {}, failed, notInLibrary(PhotosLibraryFixture::uuid(99))},
        {"a UUID in lower case", "a0000001-1b2c-4d3e-8f40-000000001eef", {}, failed,
         notInLibrary("a0000001-1b2c-4d3e-8f40-000000001eef")},
        {"a path for a UUID", "../../database/Photos.sqlite", {}, failed, notInLibrary("../../database/Photos.sqlite")},
        {"no UUID", "", {}, failed, notInLibrary("")},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto into = folder / ("attempt-" + std::to_string(++n));
        const Outcome outcome = exporting(exporter, c.uuid, into);
        EXPECT_EQ(outcome.kind, c.kind) << c.name << ": " << outcome.text;
        EXPECT_EQ(outcome.text, c.text) << c.name;
        EXPECT_FALSE(outcome.retryable) << c.name;
        if (c.copied) {
            EXPECT_EQ(outcome.files, std::vector<std::string>{c.copied->filename().string()}) << c.name;
            EXPECT_EQ(listing(into), outcome.files) << c.name << ": no partial file stays";
            if (!outcome.files.empty()) {
                EXPECT_EQ(readText(into / outcome.files.front()), readText(*c.copied)) << c.name;
            }
        } else {
            EXPECT_FALSE(std::filesystem::exists(into)) << c.name << ": nothing is made for a photo that cannot be had";
        }
    }
}

TEST(LibraryFileExporter, ALibraryOfMacOS14TellsEditedPhotosByItsOwnColumn)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    fixture.shape = PhotosLibraryFixture::Shape::macOS14;
    fixture.add(Asset{.adjustments = 1});
    fixture.add(Asset{.adjustments = 1, .render = true});
    fixture.add(Asset{});
    const LibraryFileExporter exporter(fixture.write(folder.path()));
    const auto uuid = PhotosLibraryFixture::assetUUID;
    EXPECT_EQ(exporting(exporter, uuid(1), folder / "a").kind, PrintError::Kind::failed);
    EXPECT_EQ(exporting(exporter, uuid(2), folder / "b").files, std::vector<std::string>{uuid(2) + "_1_201_a.jpeg"});
    EXPECT_EQ(exporting(exporter, uuid(3), folder / "c").files, std::vector<std::string>{uuid(3) + ".jpeg"});
}

TEST(LibraryFileExporter, ALibraryTheUserMayNotReadNeedsTheUser)
{
    const struct {
        const char* name;
        std::string locked;  // relative to the library
    } cases[] = {{"the library folder", "."}, {"its database", "database/Photos.sqlite"}};
    for (const auto& c : cases) {
        TemporaryFolder folder;
        PhotosLibraryFixture fixture;
        fixture.add(Asset{});
        const auto library = fixture.write(folder.path());
        std::filesystem::permissions(folder.path(), std::filesystem::perms::all);  // the child walks in as another user
        std::filesystem::permissions(library / c.locked, std::filesystem::perms::none);
        const auto into = folder / "into";
        // Permission bits do not stop root, so the export runs in a child that gives up root first.
        EXPECT_EXIT(
            {
                if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0))
                    std::_Exit(2);
                const Outcome outcome = exporting(LibraryFileExporter(library), PhotosLibraryFixture::assetUUID(1), into);
                std::_Exit(outcome.kind == PrintError::Kind::failed && !outcome.retryable && outcome.text == accessRefused
                               ? 0
                               : 1);
            },
            ::testing::ExitedWithCode(0), "")
            << c.name;
        std::filesystem::permissions(library / c.locked, std::filesystem::perms::owner_all);
    }
}

TEST(LibraryFileExporter, ALibraryThatCannotBeFoundMayComeBack)
{
    TemporaryFolder folder;
    const LibraryFileExporter exporter(folder / "Unmounted.photoslibrary");
    const Outcome outcome = exporting(exporter, PhotosLibraryFixture::assetUUID(1), folder / "into");
    EXPECT_EQ(outcome.kind, PrintError::Kind::timeout);
    EXPECT_TRUE(outcome.retryable);
    EXPECT_EQ(outcome.text, "This photo could not be read from the Photos library (Photos library not found: " +
                                (folder / "Unmounted.photoslibrary").string() +
                                "). The worker will retry automatically; saved originals are kept.");
}

class LibraryFileExporterCopy : public ::testing::Test {
protected:
    LibraryFileExporterCopy()
    {
        PhotosLibraryFixture fixture;
        fixture.add(Asset{});
        library = fixture.write(folder.path());
    }

    TemporaryFolder folder;
    std::filesystem::path library;
    std::string uuid = PhotosLibraryFixture::assetUUID(1);
    std::filesystem::path into = folder / "originals" / "attempt-1";
};

TEST_F(LibraryFileExporterCopy, AFailingReadIsWorthAnotherTryUnlessItWasRefused)
{
    const struct {
        int error;
        bool retryable;
    } cases[] = {{EIO, true}, {EPERM, false}};
    for (const auto& c : cases) {
        const LibraryFileExporter exporter(library, 5.0, [&](const auto& from, const auto& to, const auto&) {
            std::ofstream(to) << "the first bytes";
            throw std::system_error(c.error, std::generic_category(), from.filename().string());
        });
        const Outcome outcome = exporting(exporter, uuid, into);
        EXPECT_EQ(outcome.kind, PrintError::Kind::timeout);
        EXPECT_EQ(outcome.retryable, c.retryable) << outcome.text;
        EXPECT_EQ(outcome.text, "This photo could not be read from the Photos library (" + uuid + ".jpeg: " +
                                    std::generic_category().message(c.error) +
                                    "). The worker will retry automatically; saved originals are kept.");
        EXPECT_TRUE(listing(into).empty()) << "the partial file goes";
    }
}

TEST_F(LibraryFileExporterCopy, ACopyThatDoesNotEndTimesOutAtTheDeadline)
{
    auto ticks = std::make_shared<std::atomic<int>>(0);
    auto ended = std::make_shared<std::promise<void>>();
    auto endedLater = ended->get_future();
    // Writes a little, then waits until the export gives up on it.
    const LibraryFileExporter exporter(library, 0.2, [ended](const auto&, const auto& to, const auto& stop) {
        std::ofstream(to) << "the first bytes";
        (void)testing::waitUntil([&] { return stop.load(); });
        ended->set_value();
    });
    const auto start = Clock::now();
    const Outcome outcome = exporting(exporter, uuid, into, [ticks] { ++*ticks; });
    const double seconds = secondsSince(start);
    EXPECT_EQ(outcome.kind, PrintError::Kind::timeout);
    EXPECT_TRUE(outcome.retryable);
    EXPECT_EQ(outcome.text, "Reading this photo from the Photos library takes too long. The worker will retry automatically.");
    // The first one-second wait ends past the deadline.
    EXPECT_GE(seconds, 0.9);
    EXPECT_LT(seconds, 5.0);
    EXPECT_EQ(*ticks, 1);
    ASSERT_EQ(endedLater.wait_for(std::chrono::seconds(5)), std::future_status::ready) << "the copy is told to stop";
    EXPECT_TRUE(becomesEmpty(into)) << "no partial file stays";
}

TEST_F(LibraryFileExporterCopy, ATickThatThrowsEndsTheExportWithItsError)
{
    auto ticks = std::make_shared<std::atomic<int>>(0);
    const LibraryFileExporter exporter(library, LibraryFileExporter::defaultDeadline,
                                       [](const auto&, const auto& to, const auto& stop) {
                                           std::ofstream(to) << "the first bytes";
                                           (void)testing::waitUntil([&] { return stop.load(); });
                                       });
    const auto start = Clock::now();
    try {
        (void)exporter.exportOriginal(uuid, into, [ticks] {
            ++*ticks;
            throw PrintError::interrupted();
        });
        FAIL() << "the export ended without the tick's error";
    } catch (const PrintError& error) {
        EXPECT_EQ(error, PrintError::interrupted());
    }
    EXPECT_LT(secondsSince(start), 5.0);
    EXPECT_EQ(*ticks, 1);
    EXPECT_TRUE(becomesEmpty(into)) << "no partial file stays";
}

TEST_F(LibraryFileExporterCopy, ACopyThatEndsAfterTheExportGaveUpLeavesNothing)
{
    // This copy ignores the request to stop and writes its whole file once the test lets it.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    const LibraryFileExporter exporter(library, 0.1, [released](const auto& from, const auto& to, const auto&) {
        (void)testing::readyWithin(released);
        std::filesystem::copy_file(from, to);
    });
    EXPECT_EQ(exporting(exporter, uuid, into).kind, PrintError::Kind::timeout);
    release->set_value();
    EXPECT_TRUE(becomesEmpty(into)) << "the late file is removed";
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_TRUE(listing(into).empty());
}

TEST_F(LibraryFileExporterCopy, AnEarlierFileUnderTheNameIsReplaced)
{
    std::filesystem::create_directories(into);
    testing::writeBytes(into / (uuid + ".jpeg"), "an older copy");
    const Outcome outcome = exporting(LibraryFileExporter(library), uuid, into);
    ASSERT_EQ(outcome.files, std::vector<std::string>{uuid + ".jpeg"}) << outcome.text;
    EXPECT_EQ(readText(into / (uuid + ".jpeg")), readText(library / "originals" / uuid.substr(0, 1) / (uuid + ".jpeg")));
    EXPECT_EQ(listing(into).size(), 1u);
}

TEST(LibraryFileExporter, ExportsSideBySide)
{
    TemporaryFolder folder;
    PhotosLibraryFixture fixture;
    for (int i = 0; i < 3; ++i)
        fixture.add(Asset{.previewWidth = 400, .previewHeight = 300, .scene = true});
    const auto library = fixture.write(folder.path());
    const LibraryFileExporter exporter(library);
    // Three photos and one of them twice, at once.
    std::vector<std::future<Outcome>> runs;
    for (int i = 0; i < 4; ++i) {
        runs.push_back(std::async(std::launch::async, [&, i] {
            return exporting(exporter, PhotosLibraryFixture::assetUUID(i % 3 + 1), folder / ("into-" + std::to_string(i)));
        }));
    }
    for (int i = 0; i < 4; ++i) {
        const auto uuid = PhotosLibraryFixture::assetUUID(i % 3 + 1);
        testing::requireReady(runs[static_cast<std::size_t>(i)], "A side-by-side export");
        EXPECT_EQ(runs[static_cast<std::size_t>(i)].get().files, std::vector<std::string>{uuid + ".jpeg"});
        EXPECT_EQ(readText(folder / ("into-" + std::to_string(i)) / (uuid + ".jpeg")),
                  readText(library / "originals" / uuid.substr(0, 1) / (uuid + ".jpeg")));
    }
}

TEST(LibraryFileExporter, CopiesOriginalsAndRendersOfTheRealLibrary)
{
    NEEDS_SHARED_FIXTURE(testing::realLibrary);
    TemporaryFolder folder;
    const auto library = testing::copyOfRealLibrary(folder.path());
    const LibraryFileExporter exporter(library);

    const struct {
        const char* name;
        std::string uuid;
        std::string copied;  // relative to the library; empty when the export fails with text
        std::string text;
    } cases[] = {
        {"a JPEG original", "1EB2B765-0765-43BA-A90C-0D0580E6172C", "originals/1/1EB2B765-0765-43BA-A90C-0D0580E6172C.jpeg", ""},
        {"the JPEG render of an edit", "E9BC5C36-7CD1-40A1-A72B-8B8FAC227D51",
         "resources/renders/E/E9BC5C36-7CD1-40A1-A72B-8B8FAC227D51_1_201_a.jpeg", ""},
        {"the HEIC render of an edit", "7783E8E6-9CAC-40F3-BE22-81FB7051C266",
         "resources/renders/7/7783E8E6-9CAC-40F3-BE22-81FB7051C266_1_201_a.heic", ""},
        {"a hidden photo whose file lies outside the library", "A1DD1F98-2ECD-431F-9AC9-5AFEFE2D3A5C", "",
         keptInICloud("A1DD1F98-2ECD-431F-9AC9-5AFEFE2D3A5C")},
        {"a raw photo whose file is not in the folder", "D05A5FE3-15FB-49A1-A15D-AB3DA6F8B068", "",
         keptInICloud("D05A5FE3-15FB-49A1-A15D-AB3DA6F8B068")},
        {"a trashed photo", "71E3E212-00EB-430D-8A63-5E294B268554", "", notInLibrary("71E3E212-00EB-430D-8A63-5E294B268554")},
    };
    int n = 0;
    for (const auto& c : cases) {
        const auto into = folder / ("into-" + std::to_string(++n));
        const Outcome outcome = exporting(exporter, c.uuid, into);
        EXPECT_EQ(outcome.text, c.text) << c.name;
        if (c.copied.empty())
            continue;
        const auto name = std::filesystem::path(c.copied).filename().string();
        ASSERT_EQ(outcome.files, std::vector<std::string>{name}) << c.name;
        EXPECT_EQ(readText(into / name), readText(library / c.copied)) << c.name;
        EXPECT_NO_THROW((void)ImageFiles::openPhoto(into / name)) << c.name;
    }

    // Without the edit, the HEIC original is the photo.
    {
        const auto database = SQLiteDatabase::openWritable(library / "database" / "Photos.sqlite", 20);
        (void)database.query("UPDATE ZASSET SET ZADJUSTMENTSSTATE=0 WHERE ZUUID='7783E8E6-9CAC-40F3-BE22-81FB7051C266'");
    }
    std::filesystem::remove(library / "resources/renders/7/7783E8E6-9CAC-40F3-BE22-81FB7051C266_1_201_a.heic");
    const auto into = folder / "heic";
    const Outcome outcome = exporting(exporter, "7783E8E6-9CAC-40F3-BE22-81FB7051C266", into);
    ASSERT_EQ(outcome.files, std::vector<std::string>{"7783E8E6-9CAC-40F3-BE22-81FB7051C266.heic"}) << outcome.text;
    EXPECT_EQ(readText(into / outcome.files.front()),
              readText(library / "originals/7/7783E8E6-9CAC-40F3-BE22-81FB7051C266.heic"));
    const PillowImage decoded = ImageFiles::openPhoto(into / outcome.files.front());
    EXPECT_EQ(decoded.width() * decoded.height(), 3024 * 4032);
}

}  // namespace
}  // namespace rirazovar
