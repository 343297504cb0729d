#include <cmath>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/rounding.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/selection/photo_metrics.h"
#include "engine/selection/uploads.h"
#include "tests/support/image_containers.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/project_folder.h"

namespace rirazovar {
namespace {

namespace fs = std::filesystem;

using testing::Bytes;

Bytes uploadBytesOf(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

Bytes jpeg(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writeJpeg(path, image); });
}

Bytes png(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writePng(path, image); });
}

Bytes heic(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writeHeic(path, image); });
}

Bytes tiff(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writeTiff(path, image); });
}

Bytes webp(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writeWebp(path, image); });
}

// The HEIC file of libheif with other brands in its "ftyp" box (major, then three compatible).
Bytes withBrands(Bytes file, const char* major, const char* compatible)
{
    std::memcpy(file.data() + 8, major, 4);
    std::memcpy(file.data() + 16, compatible, 12);
    return file;
}

PillowImage scene(std::int64_t key, std::int64_t width = 120, std::int64_t height = 90)
{
    return testing::sceneImage(key, width, height);
}

// A little-endian TIFF whose one directory says 1-bit grey of that size in one uncompressed strip
// (1 bit a pixel keeps the strip's size within what the reader accepts), followed by a few bytes of
// image data only.
Bytes tiffHeader(std::uint32_t width, std::uint32_t height)
{
    Bytes file;
    const auto put = [&](std::uint64_t value, int bytes) {
        for (int index = 0; index < bytes; ++index)
            file.push_back(static_cast<std::uint8_t>(value >> (8 * index)));
    };
    const struct {
        std::uint16_t tag, type;  // type 3: SHORT, 4: LONG
        std::uint32_t value;
    } entries[] = {{256, 4, width}, {257, 4, height}, {258, 3, 1}, {259, 3, 1},
                   {262, 3, 0},     {273, 4, 110},    {277, 3, 1}, {279, 4, 16}};
    put('I' | ('I' << 8), 2);
    put(42, 2);
    put(8, 4);  // the directory follows the header
    put(std::size(entries), 2);
    for (const auto& entry : entries) {
        put(entry.tag, 2);
        put(entry.type, 2);
        put(1, 4);
        put(entry.value, 4);  // a SHORT sits in the first two bytes, little-endian
    }
    put(0, 4);
    file.resize(110 + 16, 0x55);  // the image data the strip offset (110) names
    return file;
}

// A project whose manifest holds one photo, and the import's arguments with their usual values.
class UploadPool {
public:
    UploadPool()
    {
        project.write("data/manifest.json", R"({"subject": {"kind": "person"}, "photos": [)"
                                            R"({"id": "photo-1", "sha256": "0123", "filename": "old.jpg"}]})");
        manifest = project.store().rawManifest();
    }

    struct Options {
        std::string filename = "photo.jpg";
        bool include = false;
        std::optional<std::string> fallbackDate = {};
        std::optional<std::string> sender = {};
        bool fromOthers = false;
    };

    JSON import(const Bytes& content, const Options& options)
    {
        return Uploads::importImage(project.store(), manifest, content, options.filename, options.include,
                                    options.fallbackDate, options.sender, options.fromOthers);
    }
    JSON import(const Bytes& content) { return import(content, Options{}); }

    // The last photo record of the manifest.
    [[nodiscard]] JSON lastRecord() const { return (*manifest.find("photos")->asArray()).back(); }

    [[nodiscard]] fs::path data(const std::string& relative) const { return project.store().data() / relative; }

    // The files of the project with their bytes, without the folders.
    [[nodiscard]] std::vector<std::string> files() const
    {
        std::vector<std::string> files = project.snapshot();
        std::erase_if(files, [](const std::string& line) { return line.ends_with("/"); });
        return files;
    }

    testing::TemporaryProject project;
    JSON manifest;
};

// The text a call fails with, "(no error)" when it returns; an EngineError's message bare, any other
// failure's text after "other: ".
template <typename Call>
std::string failureOf(Call call)
{
    try {
        call();
    } catch (const EngineError& error) {
        return error.message;
    } catch (const std::exception& error) {
        return std::string("other: ") + error.what();
    }
    return "(no error)";
}

std::string idOf(const Bytes& content)
{
    return "upload-" + sha256Hex(content).substr(0, 32);
}

TEST(UploadsSniff, JudgesTheLeadingBytes)
{
    const struct {
        const char* name;
        std::string bytes;
        const char* format;  // nullptr: none
    } cases[] = {
        {"JPEG", "\xFF\xD8\xFF", "jpeg"},
        {"JPEG, two bytes", "\xFF\xD8", nullptr},
        {"PNG", "\x89PNG\r\n\x1A\n", "png"},
        {"PNG, cut short", "\x89PNG\r\n\x1A", nullptr},
        {"HEIC", std::string("\0\0\0\x18" "ftypheic", 12), "heic"},
        {"HEIF image", std::string("\0\0\0\x18" "ftypmif1", 12), "heic"},
        {"HEIF sequence", std::string("\0\0\0\x18" "ftypmsf1", 12), "heic"},
        {"HEVC sequence", std::string("\0\0\0\x18" "ftyphevc", 12), "heic"},
        {"AVIF", std::string("\0\0\0\x18" "ftypavif", 12), nullptr},
        {"MP4", std::string("\0\0\0\x18" "ftypisom", 12), nullptr},
        {"a brand cut short", std::string("\0\0\0\x18" "ftyphei", 11), nullptr},
        {"TIFF, Intel", std::string("II*\0", 4), "tiff"},
        {"TIFF, Motorola", std::string("MM\0*", 4), "tiff"},
        {"TIFF, wrong order", std::string("II\0*", 4), nullptr},
        {"WebP", std::string("RIFF\x10\x00\x00\x00WEBP", 12), "webp"},
        {"WAVE", std::string("RIFF\x10\x00\x00\x00WAVE", 12), nullptr},
        {"WebP, cut short", std::string("RIFF\x10\x00\x00\x00WEB", 11), nullptr},
        {"GIF", "GIF89a", nullptr},
        {"BMP", "BM", nullptr},
        {"empty", "", nullptr},
    };
    for (const auto& c : cases) {
        const auto format = Uploads::sniff(uploadBytesOf(c.bytes));
        if (c.format == nullptr)
            EXPECT_FALSE(format) << c.name << " gave " << format.value_or("");
        else
            EXPECT_EQ(format, c.format) << c.name;
    }
}

TEST(UploadsImportImage, RefusesWithTheReasonAndLeavesTheProjectAsItWas)
{
    const Bytes photo = jpeg(scene(1));
    Bytes oversized = photo;
    oversized.resize(Uploads::maxUploadBytes + 1);
    Bytes largestText(Uploads::maxUploadBytes, 'a');
    Bytes pngThenJpeg;
    pngThenJpeg.reserve(8 + photo.size());
    for (const char c : std::string_view("\x89PNG\r\n\x1A\n"))
        pngThenJpeg.push_back(static_cast<std::uint8_t>(c));
    pngThenJpeg.insert(pngThenJpeg.end(), photo.begin(), photo.end());
    const Bytes atTheLimit = testing::pngHeader(1247, 71755);
    const Bytes removed = jpeg(scene(2));

    const std::string useOtherFormats = "Use JPEG, PNG, HEIC, TIFF or WebP images.";
    const std::string notFromFriends = "Photos from friends and shared links can be JPEG, PNG or HEIC.";
    const struct {
        const char* name;
        Bytes content;
        bool fromOthers;
        std::string failure;
    } cases[] = {
        {"empty", {}, false, "Choose an image smaller than 50 MB."},
        {"one byte above 50 MB", oversized, false, "Choose an image smaller than 50 MB."},
        {"exactly 50 MB passes the size", largestText, false, "cannot identify image file"},
        {"GIF", uploadBytesOf("GIF89a\x01\x00\x01\x00\x80\x00\x00;"), false, useOtherFormats},
        {"BMP", uploadBytesOf("BM\x3A\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00"), false, useOtherFormats},
        {"text", uploadBytesOf("Dear friends, here are the photos."), false, "cannot identify image file"},
        {"a friend's TIFF", tiff(scene(3)), true, notFromFriends},
        {"a friend's WebP", webp(scene(3)), true, notFromFriends},
        {"PNG magic before JPEG data", pngThenJpeg, false, "cannot identify image file"},
        {"AVIF in a HEIF box", withBrands(heic(scene(4)), "mif1", "mif1avifmiaf"), false, "cannot identify image file"},
        {"an animated WebP", testing::animatedWebp({scene(5, 32, 24), scene(6, 32, 24)}), false,
         "Choose a still image, rather than an animated WebP."},
        {"one pixel above the limit", testing::pngHeader(1026, 87211), false,
         "Image size (89478486 pixels) exceeds limit of 89478485 pixels, could be decompression bomb DOS attack."},
        // The product of the sides is beyond 2^63.
        {"TIFF sides of four billion", tiffHeader(4'000'000'000, 4'000'000'000), false,
         "Image size (16000000000000000000 pixels) exceeds limit of 89478485 pixels, could be decompression bomb DOS "
         "attack."},
        // At the limit the header passes, and the missing image data fails only when decoded.
        {"at the limit", atTheLimit, false, "other: cannot decode image file '<stored upload>'"},
        {"a removed photo", removed, false,
         "This photo was removed from the project. Restore it from Photo collection → Removed to use it again."},
    };
    for (const auto& c : cases) {
        UploadPool pool;
        pool.project.write("data/removed.json",
                           R"([{"photo": {"id": "upload-x", "sha256": ")" + sha256Hex(removed) + R"("}}, "stray"])");
        const JSON manifestBefore = pool.manifest;
        const auto filesBefore = pool.files();
        std::string expected = c.failure;
        if (const auto at = expected.find("<stored upload>"); at != std::string::npos)
            expected.replace(at, 15, pool.data("uploads/" + idOf(c.content) + ".png").string());
        EXPECT_EQ(failureOf([&] { pool.import(c.content, {.fromOthers = c.fromOthers}); }), expected) << c.name;
        EXPECT_EQ(pool.manifest, manifestBefore) << c.name;
        EXPECT_EQ(pool.files(), filesBefore) << c.name;
    }
}

TEST(UploadsImportImage, StoresEachFormatWithItsFilesAndRecord)
{
    const Bytes heicFile = heic(scene(13, 160, 120));
    const struct {
        const char* name;
        Bytes content;
        const char* extension;
        bool fromOthers;
    } cases[] = {
        {"JPEG", jpeg(scene(11, 1600, 1200)), ".jpg", true},
        {"PNG", png(scene(12, 90, 120)), ".png", true},
        {"HEIC", heicFile, ".heic", true},
        {"HEIF of the general brand", withBrands(heicFile, "mif1", "mif1miafMiHE"), ".heic", true},
        {"TIFF", tiff(scene(14, 100, 100)), ".tiff", false},
        {"WebP", webp(scene(15, 130, 70)), ".webp", false},
    };
    for (const auto& c : cases) {
        UploadPool pool;
        const JSON oldPhoto = pool.lastRecord();
        const std::string id = idOf(c.content);
        const JSON result = pool.import(c.content, {.filename = std::string("holiday") + c.extension,
                                                    .sender = "Anna",
                                                    .fromOthers = c.fromOthers});
        EXPECT_EQ(result.pythonFileText(),
                  JSON::object({{"id", id}, {"duplicate", false}, {"filename", std::string("holiday") + c.extension}})
                      .pythonFileText())
            << c.name;

        // The upload as it came; the preview, tile and thumbnail from its decoded image.
        const fs::path stored = pool.data("uploads/" + id + c.extension);
        EXPECT_EQ(fileContents(stored), c.content) << c.name;
        const PillowImage image = ImageFiles::openPhoto(stored);
        const PillowImage crop = image.crop(PhotoMath::faceCropBox(image.width(), image.height(), {}));
        const auto sizeOf = [](const fs::path& file) {
            const PillowImage picture = ImageFiles::openPhoto(file);
            return PillowImage::Size{picture.width(), picture.height()};
        };
        const auto fitted = [](const PillowImage& picture, std::int64_t side) {
            return picture.thumbnailSize(side, side).value_or(PillowImage::Size{picture.width(), picture.height()});
        };
        EXPECT_EQ(sizeOf(pool.data("previews/" + id + ".jpg")), fitted(image, 1400)) << c.name;
        EXPECT_EQ(sizeOf(pool.data("tiles/" + id + ".jpg")), fitted(crop, 1000)) << c.name;
        EXPECT_EQ(sizeOf(pool.data("thumbs/" + id + ".jpg")), fitted(crop.thumbnail(1000, 1000), 220)) << c.name;

        JSON expected = JSON::object({
            {"id", id},
            {"date", ""},
            {"favorite", false},
            {"filename", std::string("holiday") + c.extension},
            {"source_kind", "upload"},
            {"source_path", fs::canonical(stored).string()},
            {"preview_width", image.width()},
            {"preview_height", image.height()},
            {"source_width", image.width()},
            {"source_height", image.height()},
            {"faces", JSON::array()},
            {"crop_faces", JSON::array()},
            {"crop_needs_review", true},
            {"crop_source_pixels", crop.width()},
            {"must_include", false},
            {"upload_status", "staged"},
            {"sha256", sha256Hex(c.content)},
            {"sender", "Anna"},
        });
        const JSON measures = PhotoMath::metrics(crop);
        for (const auto& [key, value] : *measures.asObject())
            expected.set(key, value);
        const double score =
            std::log1p(*measures["sharpness"]->asDouble()) / 5 + *measures["exposure"]->asDouble();
        expected.set("score", PhotoMath::rounded(score, 3));
        EXPECT_EQ(pool.lastRecord().pythonFileText(), expected.pythonFileText()) << c.name;

        // The manifest keeps its photos and gains the record, in memory and on disk.
        const auto photos = *pool.manifest.find("photos")->asArray();
        ASSERT_EQ(photos.size(), 2u) << c.name;
        EXPECT_EQ(photos[0], oldPhoto) << c.name;
        EXPECT_EQ(pool.project.store().rawManifest().pythonFileText(), pool.manifest.pythonFileText()) << c.name;
    }
}

TEST(UploadsImportImage, TheSameBytesAgainAreADuplicateAndWriteNothing)
{
    UploadPool pool;
    const Bytes photo = jpeg(scene(21));
    const JSON first = pool.import(photo, {.filename = "first.jpg"});
    const JSON manifestAfter = pool.manifest;
    const auto filesAfter = pool.files();

    const JSON again = pool.import(photo, {.filename = "second.jpg", .include = true});
    EXPECT_EQ(again.pythonFileText(),
              JSON::object({{"id", *first.find("id")}, {"duplicate", true}, {"filename", "first.jpg"}}).pythonFileText());
    EXPECT_EQ(pool.manifest, manifestAfter);
    EXPECT_EQ(pool.files(), filesAfter);

    // A photo of the manifest without a file name gives null for it.
    UploadPool other;
    other.manifest = JSON::parse(R"({"photos": [{"id": "photo-9", "sha256": ")" + sha256Hex(photo) + R"("}]})");
    EXPECT_EQ(other.import(photo).pythonFileText(), R"({
  "id": "photo-9",
  "duplicate": true,
  "filename": null
})");
}

TEST(UploadsImportImage, RecordsWhatTheCallerSays)
{
    const struct {
        const char* name;
        UploadPool::Options options;
        const char* filename;
        bool include;
        std::optional<std::string> sender;
    } cases[] = {
        {"included", {.filename = "a.jpg", .include = true}, "a.jpg", true, {}},
        {"staged", {.filename = "a.jpg", .include = false}, "a.jpg", false, {}},
        {"a Windows path", {.filename = "C:\\Photos\\Summer.jpg"}, "Summer.jpg", false, {}},
        {"a path", {.filename = "/home/anna/Pictures/beach.jpg"}, "beach.jpg", false, {}},
        {"a name ending in a slash", {.filename = "photos/"}, "Friends photo.jpg", false, {}},
        {"no name", {.filename = ""}, "Friends photo.jpg", false, {}},
        {"line breaks and other control characters", {.filename = "Beach\nday\r\n2024\t\x7f\xc2\x85.jpg"},
         "Beach day  2024   .jpg", false, {}},
        {"a long name", {.filename = std::string(200, 'n') + ".jpg"}, nullptr, false, {}},
        {"an empty sender", {.sender = ""}, "photo.jpg", false, {}},
        {"a sender", {.sender = "Anna"}, "photo.jpg", false, "Anna"},
        {"a long sender", {.sender = std::string(79, 's') + "\xC3\xA9\xC3\xA9"}, "photo.jpg", false,
         std::string(79, 's') + "\xC3\xA9"},
    };
    std::int64_t key = 30;
    for (const auto& c : cases) {
        UploadPool pool;
        const JSON result = pool.import(jpeg(scene(++key)), c.options);
        const JSON record = pool.lastRecord();
        const std::string filename = c.filename ? c.filename : std::string(180, 'n');
        EXPECT_EQ(result.find("filename")->asString(), filename) << c.name;
        EXPECT_EQ(record.find("filename")->asString(), filename) << c.name;
        EXPECT_EQ(record.find("must_include")->asBool(), c.include) << c.name;
        EXPECT_EQ(record.find("upload_status")->asString(), c.include ? "approved" : "staged") << c.name;
        const JSON* sender = record.find("sender");
        EXPECT_EQ(sender ? sender->asString() : std::nullopt, c.sender) << c.name;
    }
}

TEST(UploadsImportImage, DatesComeFromTheFileElseTheFallback)
{
    const auto withDates = [](std::int64_t key, const std::string& original, const std::string& modified) {
        return testing::jpegWithExif(jpeg(scene(key)), testing::exifWithDates(original, modified));
    };
    const struct {
        const char* name;
        Bytes content;
        std::optional<std::string> fallback;
        const char* date;
    } cases[] = {
        {"EXIF original date", withDates(41, "2023:05:01 12:30:45", "2024:01:01 00:00:00"), "2020-01-01T00:00:00",
         "2023-05-01T12:30:45"},
        {"TIFF date alone", withDates(42, "", "2022:12:24 18:00:00"), std::nullopt, "2022-12-24T18:00:00"},
        {"an original that is no date hides the TIFF date", withDates(43, "2023-05-01 12:30:45", "2022:12:24 18:00:00"),
         "2020-01-01T00:00:00", "2020-01-01T00:00:00"},
        {"no date, a fallback", jpeg(scene(44)), "2020-01-01T00:00:00", "2020-01-01T00:00:00"},
        {"no date, no fallback", jpeg(scene(45)), std::nullopt, ""},
    };
    for (const auto& c : cases) {
        UploadPool pool;
        pool.import(c.content, {.fallbackDate = c.fallback});
        EXPECT_EQ(pool.lastRecord().find("date")->asString(), c.date) << c.name;
    }
}

TEST(UploadsImportImage, AFailureAfterStoringRemovesTheUpload)
{
    // The manifest cannot be replaced: a folder stands in its place.
    UploadPool pool;
    fs::remove(pool.data("manifest.json"));
    fs::create_directories(pool.data("manifest.json"));
    const JSON manifestBefore = pool.manifest;
    const Bytes photo = jpeg(scene(51));
    EXPECT_TRUE(failureOf([&] { pool.import(photo); }).starts_with("other: ")) << "a file system error";
    EXPECT_EQ(pool.manifest, manifestBefore);
    EXPECT_TRUE(fs::is_empty(pool.data("uploads")));
    // The images already written stay, as the next import of the same photo writes them again.
    EXPECT_TRUE(fs::exists(pool.data("thumbs/" + idOf(photo) + ".jpg")));
}

}  // namespace
}  // namespace rirazovar
