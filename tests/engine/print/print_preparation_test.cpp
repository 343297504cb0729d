#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/composition/tile_loading.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_stamp.h"
#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/print/original_exporter.h"
#include "engine/print/print_error.h"
#include "engine/print/print_preparation.h"
#include "engine/selection/photo_metrics.h"
#include "tests/support/bounded_wait.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/json_printing.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;
using testing::TemporaryFolder;
using testing::listing;

// An exporter that writes what the test asks for and remembers every call.
class FakeExporter : public OriginalExporter {
public:
    using Body = std::function<std::vector<fs::path>(const fs::path& into)>;

    explicit FakeExporter(Body body) : body_(std::move(body)) {}

    std::vector<fs::path> exportOriginal(const std::string& uuid, const fs::path& into, const Tick&) const override
    {
        const std::lock_guard lock(mutex_);
        calls_.push_back({uuid, into});
        return body_(into);
    }

    [[nodiscard]] std::vector<std::pair<std::string, fs::path>> calls() const
    {
        const std::lock_guard lock(mutex_);
        return calls_;
    }

private:
    Body body_;
    mutable std::mutex mutex_;
    mutable std::vector<std::pair<std::string, fs::path>> calls_;
};

// The exported original: a picture whose every region differs, so a crop in the wrong place shows.
FakeExporter::Body writesOriginal(std::int64_t width, std::int64_t height, std::string name = "IMG_0001.JPG")
{
    return [=](const fs::path& into) {
        testing::writeJpeg(into / name, testing::sceneImage(7, width, height));
        return std::vector<fs::path>{into / name};
    };
}

const std::string photoID = "A0000001-1B2C-4D3E-8F40-000000001EEF";

JSON photoRecord()
{
    return JSON::parse(R"({"id": ")" + photoID + R"(", "source_kind": "apple", "filename": "IMG_0001.JPG",
        "sha256": "ab12", "edited": false, "crop_faces": [[0.40, 0.30, 0.50, 0.45]],
        "preview_width": 300, "preview_height": 200})");
}

// US 18 × 24 in landscape prints 7200 pixels across a canvas of 2400: three print pixels per canvas pixel.
JSON layout()
{
    return JSON::parse(R"({"paper": "US18x24", "tiles": [{"id": ")" + photoID + R"(", "w": 100},
        {"id": "other", "w": 900}, {"id": ")" + photoID + R"(", "w": 150}]})");
}

// "attempt-" and twelve lowercase hexadecimal digits.
bool isAttemptName(const std::string& name)
{
    return name.size() == 20 && name.starts_with("attempt-") &&
           std::all_of(name.begin() + 8, name.end(), [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

double meanDifference(const PillowImage& a, const PillowImage& b)
{
    EXPECT_EQ(a.pixels().size(), b.pixels().size());
    double sum = 0;
    for (std::size_t i = 0; i < std::min(a.pixels().size(), b.pixels().size()); ++i)
        sum += std::abs(static_cast<int>(a.pixels()[i]) - static_cast<int>(b.pixels()[i]));
    return sum / static_cast<double>(a.pixels().size());
}

class PrintTiles : public ::testing::Test {
protected:
    // Prepares with a tick that counts its calls.
    JSON prepare(const JSON& photo, const JSON& onLayout = layout())
    {
        ticks = 0;
        return preparation.prepare(photo, onLayout, [this] { ++ticks; });
    }

    // The error prepare ends with, as PrintError; a call that returns fails the test.
    PrintError failure(const JSON& photo)
    {
        try {
            (void)prepare(photo);
        } catch (const PrintError& error) {
            return error;
        }
        ADD_FAILURE() << "prepared without an error";
        return PrintError::failed("(no error)");
    }

    [[nodiscard]] fs::path tile(const std::string& id = photoID) const { return data / "print_tiles" / (id + ".jpg"); }
    [[nodiscard]] fs::path record(const std::string& id = photoID) const { return data / "print_tiles" / (id + ".json"); }

    TemporaryFolder folder;
    fs::path data = folder / "data";
    std::shared_ptr<FakeExporter> exporter = std::make_shared<FakeExporter>(writesOriginal(1800, 1200));
    PrintPreparation preparation{data, exporter};
    std::atomic<int> ticks{0};
};

TEST_F(PrintTiles, ALibraryPhotoIsExportedOnceAndCutAroundItsFaces)
{
    const JSON result = prepare(photoRecord());
    EXPECT_EQ(result, JSON::parse(R"({"warning": null, "bytes": )" +
                                  std::to_string(fs::file_size(exporter->calls().at(0).second / "IMG_0001.JPG")) +
                                  R"(, "source_kind": "apple"})"));
    EXPECT_EQ(ticks, 3) << "at the start, after the export and after decoding";

    ASSERT_EQ(exporter->calls().size(), 1u);
    const auto [uuid, attempt] = exporter->calls().front();
    EXPECT_EQ(uuid, photoID);
    EXPECT_EQ(attempt.parent_path(), data / "originals" / photoID);
    EXPECT_TRUE(isAttemptName(attempt.filename().string())) << attempt;

    const auto original = attempt / "IMG_0001.JPG";
    const auto box = PhotoMath::faceCropBox(1800, 1200, {{0.40, 0.30, 0.50, 0.45}});
    const PillowImage cut = ImageFiles::openPhoto(tile());
    EXPECT_EQ(cut.width(), box.right - box.left);
    EXPECT_EQ(cut.height(), box.bottom - box.top);
    EXPECT_LT(meanDifference(cut, ImageFiles::openPhoto(original).crop(box)), 2.0) << "the tile is the cut square";

    const auto source = fileStamp(original);
    EXPECT_EQ(JSON::parseFile(record()).pythonFileText(),
              JSON::object({{"signature", PrintPreparation::signature(photoRecord())},
                            {"source_path", fs::canonical(original).string()},
                            {"source_bytes", source->size},
                            {"source_mtime_ns", source->modified},
                            {"tile_bytes", static_cast<std::int64_t>(fs::file_size(tile()))},
                            {"crop_pixels", box.right - box.left}})
                  .pythonFileText());
}

TEST_F(PrintTiles, EveryKindButUploadIsALibraryPhoto)
{
    for (const char* kind : {"apple", "preview", "local-original", "", "UPLOAD"}) {
        JSON photo = photoRecord();
        photo.set("source_kind", JSON(kind));
        photo.set("id", JSON(std::string("photo-") + kind));
        EXPECT_EQ(*prepare(photo)["source_kind"], JSON(kind));
    }
    JSON photo = photoRecord();
    photo.remove("source_kind");
    photo.set("id", JSON("photo-without-kind"));
    EXPECT_EQ(*prepare(photo)["source_kind"], JSON());
    EXPECT_EQ(exporter->calls().size(), 6u);
}

TEST_F(PrintTiles, ARepeatedCallDecodesNothingTakesNoPermitAndTicksOnce)
{
    const JSON first = prepare(photoRecord());
    // The saved original turns into bytes that no decoder takes, keeping its size and time: only a
    // preparation that decodes would notice.
    const auto original = fs::path(*JSON::parseFile(record())["source_path"]->asString());
    const auto time = fs::last_write_time(original);
    testing::writeBytes(original, std::string(fs::file_size(original), 'x'));
    fs::last_write_time(original, time);

    // With both permits of the gate held here, a call that wanted one would wait for ever.
    auto& gate = PrintPreparation::gate();
    ASSERT_TRUE(gate.try_acquire_for(testing::longestWait)) << "the gate's first permit was not free";
    if (!gate.try_acquire_for(testing::longestWait)) {
        gate.release();
        FAIL() << "the gate's second permit was not free";
    }
    auto second = std::async(std::launch::async, [&] { return prepare(photoRecord()); });
    const bool returned = second.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    gate.release(2);
    ASSERT_TRUE(returned) << "the repeated call waited for the gate";
    EXPECT_EQ(second.get(), first);
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(exporter->calls().size(), 1u);
}

TEST_F(PrintTiles, ChangedInputsMakeTheTileAgain)
{
    const struct {
        const char* name;
        std::function<void(JSON& photo, const fs::path& original, const fs::path& tile, const fs::path& record)> change;
        bool madeAgain;
    } cases[] = {
        {"nothing changed", [](auto&, auto&, auto&, auto&) {}, false},
        {"the original touched",
         [](auto&, const fs::path& original, auto&, auto&) {
             fs::last_write_time(original, fs::last_write_time(original) + std::chrono::seconds(5));
         },
         true},
        {"the tile truncated", [](auto&, auto&, const fs::path& tile, auto&) { fs::resize_file(tile, fs::file_size(tile) / 2); },
         true},
        {"the tile gone", [](auto&, auto&, const fs::path& tile, auto&) { fs::remove(tile); }, true},
        {"the record damaged", [](auto&, auto&, auto&, const fs::path& record) { testing::writeBytes(record, "{\"signature\": "); },
         true},
        {"other faces", [](JSON& photo, auto&, auto&, auto&) { photo.set("crop_faces", JSON::parse("[[0.1, 0.1, 0.2, 0.2]]")); },
         true},
        {"another preview hash", [](JSON& photo, auto&, auto&, auto&) { photo.set("sha256", JSON("cd34")); }, true},
        {"edited", [](JSON& photo, auto&, auto&, auto&) { photo.set("edited", JSON(true)); }, true},
        {"a larger preview",
         [](JSON& photo, auto&, auto&, auto&) {
             photo.set("preview_width", JSON(600));
             photo.set("preview_height", JSON(400));
         },
         true},
        {"another file name", [](JSON& photo, auto&, auto&, auto&) { photo.set("filename", JSON("other.jpeg")); }, false},
        {"a new member", [](JSON& photo, auto&, auto&, auto&) { photo.set("score", JSON(0.5)); }, false},
    };
    for (const auto& c : cases) {
        JSON photo = photoRecord();
        (void)prepare(photo);
        const auto original = fs::path(*JSON::parseFile(record())["source_path"]->asString());
        c.change(photo, original, tile(), record());
        (void)prepare(photo);
        EXPECT_EQ(ticks, c.madeAgain ? 2 : 1) << c.name;
        EXPECT_EQ(PrintPreparation::signature(photo), *JSON::parseFile(record())["signature"]->asString()) << c.name;
    }
    EXPECT_EQ(exporter->calls().size(), 1u) << "the saved original serves every new tile";
}

TEST_F(PrintTiles, AnUploadIsCutFromItsOwnFile)
{
    const auto upload = folder / "uploads" / "friend.png";
    fs::create_directories(upload.parent_path());
    testing::writePng(upload, testing::sceneImage(3, 1800, 1200));
    fs::create_symlink(upload, folder / "linked.png");
    JSON photo = photoRecord();
    photo.set("source_kind", JSON("upload"));
    photo.set("source_path", JSON((folder / "linked.png").string()));

    EXPECT_EQ(prepare(photo), JSON::parse(R"({"warning": null, "bytes": )" + std::to_string(fs::file_size(upload)) +
                                          R"(, "source_kind": "upload"})"));
    EXPECT_EQ(ticks, 2);
    EXPECT_TRUE(exporter->calls().empty());
    EXPECT_FALSE(fs::exists(data / "originals"));
    EXPECT_EQ(*JSON::parseFile(record())["source_path"], JSON(fs::canonical(upload).string())) << "links resolved";
    EXPECT_EQ(ImageFiles::openPhoto(tile()).width(), *JSON::parseFile(record())["crop_pixels"]->asInt());

    const struct {
        const char* name;
        std::optional<std::string> path;
        std::string text;
    } failures[] = {
        {"a damaged upload", (folder / "uploads" / "damaged.jpg").string(),
         "cannot identify image file '" + (folder / "uploads" / "damaged.jpg").string() + "'"},
        {"no path", std::nullopt, "cannot identify image file ''"},
    };
    testing::writeBytes(folder / "uploads" / "damaged.jpg", "not a picture");
    for (const auto& c : failures) {
        JSON failing = photo;
        failing.set("id", JSON("broken"));
        if (c.path)
            failing.set("source_path", JSON(*c.path));
        else
            failing.remove("source_path");
        const PrintError error = failure(failing);
        EXPECT_EQ(error, PrintError::failed(c.text)) << c.name << ": " << error.what();
    }
    EXPECT_TRUE(exporter->calls().empty());
}

TEST_F(PrintTiles, ASavedOriginalIsUsedWithoutExporting)
{
    const auto saved = data / "originals" / photoID / "attempt-0123456789ab" / "IMG_0001.JPG";
    fs::create_directories(saved.parent_path());
    testing::writeJpeg(saved, testing::sceneImage(7, 1800, 1200));
    (void)prepare(photoRecord());
    EXPECT_TRUE(exporter->calls().empty());
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(*JSON::parseFile(record())["source_path"], JSON(fs::canonical(saved).string()));
}

TEST_F(PrintTiles, ADamagedSavedOriginalLeadsToANewAttempt)
{
    const auto damaged = data / "originals" / photoID / "attempt-0123456789ab";
    fs::create_directories(damaged);
    testing::writeBytes(damaged / "IMG_0001.JPG", "cut off by a crash");
    testing::writeBytes(damaged / ".8C4E1A2B-0000-4000-8000-000000000000.partial", "half a copy");
    testing::writeBytes(damaged / "notes.txt", "not a picture at all");
    (void)prepare(photoRecord());
    ASSERT_EQ(exporter->calls().size(), 1u);
    const fs::path attempt = exporter->calls().front().second;
    EXPECT_NE(attempt, damaged);
    EXPECT_EQ(attempt.parent_path(), damaged.parent_path());
    EXPECT_EQ(*JSON::parseFile(record())["source_path"], JSON(fs::canonical(attempt / "IMG_0001.JPG").string()));
}

TEST_F(PrintTiles, AnExportWithoutAnImageNamesThePhotoAndItsKinds)
{
    const std::string closing = "). Replace this photo in the mosaic, then prepare the print again.";
    const struct {
        const char* name;
        std::vector<std::string> files;
        bool named;  // the record carries a file name
        std::string text;
    } cases[] = {
        {"a raw file only", {"IMG_0001.dng"}, true, "IMG_0001.JPG can’t be printed (Photos keeps it as DNG" + closing},
        {"nothing at all", {}, true, "IMG_0001.JPG can’t be printed (Photos keeps it as ?" + closing},
        {"raw, film and a file without extension", {"a.dng", "b.Mov", "c"}, false,
         photoID + " can’t be printed (Photos keeps it as DNG, MOV" + closing},
    };
    for (const auto& c : cases) {
        TemporaryFolder scratch;
        auto only = std::make_shared<FakeExporter>([&](const fs::path& into) {
            std::vector<fs::path> written;
            for (const auto& name : c.files) {
                testing::writeBytes(into / name, "raw");
                written.push_back(into / name);
            }
            return written;
        });
        JSON photo = photoRecord();
        if (!c.named)
            photo.remove("filename");
        try {
            (void)PrintPreparation(scratch / "data", only).prepare(photo, layout(), {});
            ADD_FAILURE() << c.name << ": prepared";
        } catch (const PrintError& error) {
            EXPECT_EQ(error, PrintError::failed(c.text)) << c.name << ": " << error.what();
        }
    }
}

TEST_F(PrintTiles, AnExportThatGivesNoOriginalLeavesNoFolderBehind)
{
    const auto throwing = [](const PrintError& error) {
        return [error](const fs::path&) -> std::vector<fs::path> { throw error; };
    };
    const auto raw = [](const fs::path& into) {
        testing::writeBytes(into / "IMG_0001.dng", "raw");
        return std::vector<fs::path>{into / "IMG_0001.dng"};
    };
    const struct {
        const char* name;
        FakeExporter::Body body;
        bool interruptAfterExport;
        std::vector<std::string> left;  // below originals/<id>, the attempt folder's name as "attempt"
    } cases[] = {
        {"a timeout", throwing(PrintError::timeout("too slow")), false, {}},
        {"an interruption", throwing(PrintError::interrupted()), false, {}},
        {"a raw file only", raw, false, {}},
        // The original saved before the interruption is the next call's.
        {"interrupted after the export", writesOriginal(1800, 1200), true, {"attempt", "attempt/IMG_0001.JPG"}},
    };
    for (const auto& c : cases) {
        TemporaryFolder scratch;
        const auto exporting = std::make_shared<FakeExporter>(c.body);
        int ticks = 0;
        const OriginalExporter::Tick tick = [&] {
            if (++ticks == 2 && c.interruptAfterExport)
                throw PrintError::interrupted();
        };
        const PrintPreparation preparing(scratch / "data", exporting);
        EXPECT_THROW((void)preparing.prepare(photoRecord(), layout(), tick), PrintError) << c.name;
        ASSERT_EQ(exporting->calls().size(), 1u) << c.name;
        const std::string attempt = exporting->calls().front().second.filename().string();
        std::vector<std::string> left = listing(scratch / "data" / "originals" / photoID);
        for (auto& entry : left) {
            if (entry.starts_with(attempt))
                entry.replace(0, attempt.size(), "attempt");
        }
        EXPECT_EQ(left, c.left) << c.name;
    }
}

TEST_F(PrintTiles, TheOriginalMustHaveThePreviewsShape)
{
    const std::string differs = "Full resolution aspect ratio differs from the preview; this crop needs review.";
    const struct {
        std::int64_t width, height;
        JSON previewWidth, previewHeight;
        bool accepted;
    } cases[] = {
        {152, 100, 3, 2, true},    // 1.52 against 1.5
        {146, 100, 3, 2, false},   // 1.46 against 1.5
        {148, 100, 3, 2, true},
        {100, 100, JSON(), JSON(), true},  // no preview size counts as 1 × 1
        {100, 100, "3", 2.5, true},        // nor one that is no integer
        {150, 100, 0, 0, false},
        {150, 100, 3, 0, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        TemporaryFolder scratch;
        JSON photo = photoRecord();
        photo.set("preview_width", c.previewWidth);
        photo.set("preview_height", c.previewHeight);
        const PrintPreparation shaped(scratch / "data", std::make_shared<FakeExporter>(writesOriginal(c.width, c.height)));
        std::string outcome = "accepted";
        try {
            (void)shaped.prepare(photo, layout(), {});
        } catch (const PrintError& error) {
            outcome = error.what();
        }
        EXPECT_EQ(outcome, c.accepted ? "accepted" : differs) << "case " << n << ": " << c.width << " × " << c.height;
        ++n;
    }
}

TEST_F(PrintTiles, FaceBoxesKeepOnlyTheirFiniteNumbers)
{
    JSON photo = photoRecord();
    photo.set("crop_faces", JSON::parse(R"([[-Infinity, 0.3, Infinity, 0.45], [0.4, "x", 0.3, null, 0.5, 0.45], 7,
                                           [0.1, 0.2, 0.3]])"));
    (void)prepare(photo);
    const auto box = PhotoMath::faceCropBox(1800, 1200, {{0.4, 0.3, 0.5, 0.45}});
    EXPECT_EQ(*JSON::parseFile(record())["crop_pixels"]->asInt(), box.right - box.left);
    EXPECT_EQ(ImageFiles::openPhoto(tile()).height(), box.bottom - box.top);
}

TEST_F(PrintTiles, IdsThatCannotNameAFileAreRefused)
{
    const JSON ids[] = {JSON(""), JSON("."), JSON(".."), JSON("../escape"), JSON("a/b"), JSON(std::string("a\0b", 3)),
                        JSON(42), JSON()};
    for (const JSON& id : ids) {
        JSON photo = photoRecord();
        photo.set("id", id);
        const PrintError error = failure(photo);
        EXPECT_EQ(error.kind(), PrintError::Kind::failed) << id.pythonCanonicalText();
        EXPECT_NE(error.message().find("can’t name a file"), std::string::npos) << error.message();
    }
    EXPECT_FALSE(fs::exists(data)) << "nothing written for such a photo";
    EXPECT_TRUE(exporter->calls().empty());
}

TEST_F(PrintTiles, ExportErrorsPassUnchanged)
{
    const PrintError refused = PrintError::timeout("This photo could not be read from the Photos library (x).");
    const PrintError errors[] = {refused, PrintError::interrupted(), PrintError::failed("Photo X is kept only in iCloud.")};
    for (const auto& thrown : errors) {
        auto throwing = std::make_shared<FakeExporter>([&](const fs::path&) -> std::vector<fs::path> { throw thrown; });
        try {
            (void)PrintPreparation(data, throwing).prepare(photoRecord(), layout(), {});
            ADD_FAILURE() << "prepared";
        } catch (const PrintError& error) {
            EXPECT_EQ(error, thrown);
        }
    }
    EXPECT_FALSE(fs::exists(tile()));
}

TEST_F(PrintTiles, AnUnknownPaperFailsAfterTheTileIsSaved)
{
    try {
        (void)prepare(photoRecord(), JSON::parse(R"({"paper": "B1", "tiles": []})"));
        ADD_FAILURE() << "prepared";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message, "Choose a supported paper size.");
    }
    EXPECT_TRUE(fs::exists(tile()));
    EXPECT_TRUE(fs::exists(record()));
}

TEST_F(PrintTiles, TheTileIsKeptAtTheSizesItsPrintDraws)
{
    // On A3 landscape a canvas pixel is 2.067 print pixels: cells of 100 and 60 are drawn at 207 and
    // 124, a cell of 1000 at 2067, more than the cut square of 864 holds, which needs no copy.
    const JSON onA3 = JSON::parse(R"({"paper": "A3", "tiles": [
        {"id": ")" + photoID + R"(", "x": 10, "y": 20, "w": 100, "h": 100},
        {"id": "other", "x": 10, "y": 20, "w": 80, "h": 80},
        {"id": ")" + photoID + R"(", "x": 300, "y": 200, "w": 60, "h": 60},
        {"id": ")" + photoID + R"(", "x": 900, "y": 20, "w": 100, "h": 100},
        {"id": ")" + photoID + R"(", "x": 900, "y": 20, "w": 1000, "h": 1000}]})");
    (void)prepare(photoRecord(), onA3);
    const auto stamp = *fileStamp(tile());
    const auto stored = ImageFiles::rawPixels(tile());
    ASSERT_EQ(stored.width(), 864);
    for (const std::int64_t side : {207, 124}) {
        const auto copy = *Renderer::sizedCopyFile(data / "print_tiles", photoID, stamp, {side, side});
        ASSERT_TRUE(fs::exists(copy)) << side;
        EXPECT_EQ(ImageFiles::rawPixels(copy), stored.resize(side, side, PillowImage::Filter::lanczos)) << side;
    }
    EXPECT_EQ(listing(data / "print_tiles" / "sized" / photoID).size(), 2u);
    EXPECT_FALSE(fs::exists(data / "print_tiles" / "sized" / "other"));
}

TEST(PrintPreparationResult, WarnsWhenTheOriginalIsSmallerThanItsLargestTile)
{
    const auto withTiles = [](std::string paper, std::string tiles) {
        return JSON::parse(R"({)" + paper + R"("tiles": [)" + tiles + R"(]})");
    };
    const std::string us = R"("paper": "US18x24", )";  // three print pixels per canvas pixel
    const struct {
        const char* name;
        JSON layout;
        std::optional<std::int64_t> crop;
        std::optional<std::int64_t> ppi;  // the warning's, none for no warning
    } cases[] = {
        {"needed 1200, has 1000", withTiles(us, R"({"id": "p", "w": 400})"), 1000, 250},
        {"needed 1200, has 1200", withTiles(us, R"({"id": "p", "w": 400})"), 1200, std::nullopt},
        {"needed 1200, has more", withTiles(us, R"({"id": "p", "w": 400})"), 4000, std::nullopt},
        {"the larger of two tiles", withTiles(us, R"({"id": "p", "w": 100}, {"id": "p", "w": 150})"), 400, 266},
        {"only the photo's own tiles", withTiles(us, R"({"id": "q", "w": 900}, {"id": "p", "w": 100})"), 400, std::nullopt},
        {"no tile names the photo", withTiles(us, R"({"id": "q", "w": 900})"), 10, std::nullopt},
        {"no crop size", withTiles(us, R"({"id": "p", "w": 400})"), std::nullopt, 0},
        {"no crop size and no tile", withTiles(us, ""), std::nullopt, std::nullopt},
        {"a width that is no integer", withTiles(us, R"({"id": "p", "w": "400"}, {"id": "p", "w": 100})"), 400, std::nullopt},
        {"no paper is A2 landscape", withTiles("", R"({"id": "p", "w": 100})"), 200, 205},
        {"A2 portrait", withTiles(R"("paper": "A2", "orientation": "portrait", )", R"({"id": "p", "w": 100})"), 200, 205},
    };
    for (const auto& c : cases) {
        JSON record = JSON::object({{"source_bytes", 12345}});
        if (c.crop)
            record.set("crop_pixels", JSON(*c.crop));
        const JSON result = PrintPreparation::result(record, c.layout, JSON::parse(R"({"id": "p", "source_kind": "apple"})"));
        const JSON expected =
            c.ppi ? JSON::parse(R"({"id": "p", "effective_ppi": )" + std::to_string(*c.ppi) +
                                R"(, "reason": "Source photo has limited resolution."})")
                  : JSON();
        EXPECT_EQ(result.pythonCanonicalText(),
                  JSON::object({{"warning", expected}, {"bytes", 12345}, {"source_kind", "apple"}}).pythonCanonicalText())
            << c.name;
    }
    EXPECT_EQ(PrintPreparation::result(JSON::object(), JSON::object(), JSON::object()),
              JSON::parse(R"({"warning": null, "bytes": null, "source_kind": null})"));
}

TEST(PrintPreparationSignature, HashesTheCanonicalTextOfItsSevenMembers)
{
    EXPECT_EQ(PrintPreparation::signature(JSON::parse(R"({"id": "x", "filename": "y.jpg", "edited": true})")),
              sha256Hex(std::string_view(R"({"crop_faces": null, "edited": true, "id": "x", "preview_height": null, )"
                                         R"("preview_width": null, "sha256": null, "source_kind": null})")));
}

TEST(PrintPreparationFiles, RegularFilesBelowAFolderInPathOrder)
{
    TemporaryFolder folder;
    EXPECT_TRUE(PrintPreparation::files(folder / "missing").empty());
    fs::create_directories(folder / "root" / "b");
    fs::create_directories(folder / "outside");
    testing::writeBytes(folder / "root" / "b" / "x.jpg", "x");
    testing::writeBytes(folder / "root" / "a.jpg", "a");
    testing::writeBytes(folder / "root" / ".hidden.heic", "h");
    testing::writeBytes(folder / "root" / "b-c.png", "c");
    testing::writeBytes(folder / "outside" / "secret.jpg", "s");
    fs::create_symlink(folder / "outside", folder / "root" / "linked-folder");
    fs::create_symlink(folder / "outside" / "secret.jpg", folder / "root" / "linked.jpg");
    const auto root = folder / "root";
    // "b-c.png" sorts before "b/x.jpg": the whole path texts are compared, and "-" comes before "/".
    EXPECT_EQ(PrintPreparation::files(root),
              (std::vector<fs::path>{root / ".hidden.heic", root / "a.jpg", root / "b-c.png", root / "b" / "x.jpg"}));
    EXPECT_TRUE(PrintPreparation::files(root / "a.jpg").empty());
}

TEST(PrintPreparationFiles, ImagesByTheirExtensionInAnyCase)
{
    for (const char* name : {"a.jpg", "a.JPEG", "a.Heic", "a.heif", "a.png", "a.tif", "a.TIFF", "a.webp", "a.gif", "a.bmp"})
        EXPECT_TRUE(PrintPreparation::isImage(name)) << name;
    for (const char* name : {"a.dng", "a.mov", "a", ".jpg", "a.jpg.partial", "a.jpgx"})
        EXPECT_FALSE(PrintPreparation::isImage(name)) << name;
}

TEST(PrintPreparationLibrary, PreparesAPhotoOutOfTheLibraryFolder)
{
    TemporaryFolder folder;
    testing::PhotosLibraryFixture fixture;
    fixture.add(testing::PhotosLibraryFixture::Asset{.adjustments = 1, .render = true, .previewWidth = 300,
                                                     .previewHeight = 200});
    const auto library = fixture.write(folder.path());
    const auto uuid = testing::PhotosLibraryFixture::assetUUID(1);
    const PrintPreparation preparation(folder / "data", std::make_shared<LibraryFileExporter>(library));
    JSON photo = JSON::object({{"id", uuid}, {"source_kind", "apple"}, {"preview_width", 300}, {"preview_height", 200}});
    const JSON result = preparation.prepare(photo, JSON::parse(R"({"tiles": []})"), {});
    const auto render = library / "resources" / "renders" / uuid.substr(0, 1) / (uuid + "_1_201_a.jpeg");
    EXPECT_EQ(*result["bytes"]->asInt(), static_cast<std::int64_t>(fs::file_size(render)));
    const auto kept = listing(folder / "data" / "originals" / uuid);
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(isAttemptName(kept[0])) << kept[0];
    EXPECT_EQ(kept[1], kept[0] + "/" + uuid + "_1_201_a.jpeg");
    EXPECT_EQ(ImageFiles::openPhoto(folder / "data" / "print_tiles" / (uuid + ".jpg")).width(), 400);
}

}  // namespace
}  // namespace rirazovar
