#include "engine/imaging/png_rows.h"

#include <gtest/gtest.h>
#include <png.h>
#include <zlib.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/imaging/image_decoding.h"
#include "engine/imaging/image_files.h"
#include "tests/support/image_containers.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::HandmadePng;

// The options of a handmade PNG with one change.
HandmadePng with(const std::function<void(HandmadePng&)>& change)
{
    HandmadePng options;
    change(options);
    return options;
}

// Every row of the file through RawRows, a few at a time, as one block of R, G, B.
Bytes rowsOf(ImageFiles::RawRows& rows, std::int64_t step = 5)
{
    Bytes pixels(static_cast<std::size_t>(rows.width() * rows.height() * 3));
    std::int64_t done = 0;
    while (const std::int64_t read = rows.read(pixels.data() + done * rows.width() * 3, step))
        done += read;
    EXPECT_EQ(done, rows.height());
    return pixels;
}

Bytes pixelsOf(const PillowImage& image)
{
    return {image.pixels().begin(), image.pixels().end()};
}

// Whether the row decoder takes the file itself rather than leaving it to the whole decoder.
bool decodesByRows(const std::filesystem::path& path)
{
    try {
        ImageDecoding::PngRows rows(path);
        return true;
    } catch (const ImageDecoding::DecodeFailure&) {
        return false;
    }
}

// A profile as the iCCP chunk carries it: a name, its end, the compression method and the zlib data.
Bytes iccpChunk(const Bytes& profile)
{
    Bytes data{'P', '3', 0, 0};
    uLongf size = compressBound(static_cast<uLong>(profile.size()));
    Bytes compressed(size);
    EXPECT_EQ(compress(compressed.data(), &size, profile.data(), static_cast<uLong>(profile.size())), Z_OK);
    data.insert(data.end(), compressed.begin(), compressed.begin() + static_cast<std::ptrdiff_t>(size));
    return data;
}

TEST(PngRows, GivesTheRowsOfTheWholeDecoderForEveryFilterAndSplit)
{
    testing::TemporaryFolder folder;
    const PillowImage noise = testing::patternImage(0, 7, 37, 23, 3);
    const PillowImage ramp = testing::patternImage(1, 11, 64, 40, 3);
    const PillowImage grey = testing::patternImage(1, 5, 29, 17, 1);
    const struct {
        const char* name;
        PillowImage image;
        HandmadePng options;
    } cases[] = {
        {"noise, every filter in turn", noise, {}},
        {"a ramp, every filter in turn", ramp, {}},
        {"grey, every filter in turn", grey, {}},
        {"image data in chunks of 7 bytes", ramp, with([](auto& o) { o.chunkBytes = 7; })},
        {"image data in chunks of 1 byte", noise, with([](auto& o) { o.chunkBytes = 1; })},
        {"Paeth only", noise, with([](auto& o) { o.filters = {4}; })},
        {"average only", ramp, with([](auto& o) { o.filters = {3}; })},
        {"one pixel wide, Paeth", testing::patternImage(0, 3, 1, 9, 3), with([](auto& o) { o.filters = {4}; })},
        {"two pixels wide, Paeth", testing::patternImage(0, 3, 2, 9, 3), with([](auto& o) { o.filters = {4, 1}; })},
        {"one row", testing::patternImage(0, 9, 30, 1, 3), with([](auto& o) { o.filters = {4}; })},
        {"text before the image data", ramp, with([](auto& o) { o.before = {{"tEXt", Bytes{'a', 0, 'b'}}, {"gAMA", Bytes(4, 1)}}; })},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto path = folder / "image.png";
        testing::writeBytes(path, testing::handmadePng(c.image, c.options));
        EXPECT_TRUE(decodesByRows(path)) << c.name;
        ImageFiles::RawRows rows(path);
        EXPECT_EQ(rows.width(), c.image.width()) << c.name;
        EXPECT_EQ(rows.height(), c.image.height()) << c.name;
        EXPECT_FALSE(rows.profile()) << c.name;
        EXPECT_EQ(rowsOf(rows), pixelsOf(c.image.rgb())) << c.name;
        EXPECT_EQ(ImageFiles::rawPixelsAndProfile(path).image, c.image.rgb()) << c.name;
    }

    // The print writer's own file, in strips of its own, and one row at a time.
    const PillowImage print = testing::sceneImage(4, 700, 900);
    ImageFiles::save(print, folder / "print.png", ImageFiles::Dpi{300});
    EXPECT_TRUE(decodesByRows(folder / "print.png"));
    ImageFiles::RawRows rows(folder / "print.png");
    EXPECT_EQ(rowsOf(rows, 1), pixelsOf(print));
    Bytes none(1);
    EXPECT_EQ(rows.read(none.data(), 4), 0);

    // In two steps, the file's rows taken a few batches ahead of their decoding, as a pipeline does.
    ImageFiles::RawRows ahead(folder / "print.png");
    std::vector<ImageFiles::RawRows::Batch> batches(3);
    Bytes pixels(print.pixels().size());
    std::int64_t taken = 0, decoded = 0;
    for (std::size_t i = 0; decoded < print.height(); ++i) {
        if (taken < print.height())
            taken += ahead.take(batches[i % 3], 100);
        if (i >= 2) {
            const auto& batch = batches[(i - 2) % 3];
            ahead.decode(batch, pixels.data() + batch.first * print.width() * 3);
            decoded += batch.rows;
        }
    }
    EXPECT_EQ(pixels, pixelsOf(print));
}

TEST(PngRows, LeavesOtherImagesToTheWholeDecoderWithTheSamePixelsAndProfile)
{
    testing::TemporaryFolder folder;
    const PillowImage rgb = testing::patternImage(1, 2, 21, 13, 3);
    const auto wrote = [&](const std::string& name, const auto& write) {
        const auto path = folder / name;
        write(path);
        return path;
    };
    const auto simplified = [&](const std::filesystem::path& path, png_uint_32 format) {
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = 21;
        png.height = 13;
        png.format = format;
        Bytes pixels(PNG_IMAGE_SIZE(png), 0);
        for (std::size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = static_cast<std::uint8_t>(i * 7);
        ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, pixels.data(), 0, nullptr)) << path;
    };
    const std::filesystem::path paths[] = {
        wrote("rgba.png", [&](const auto& path) { simplified(path, PNG_FORMAT_RGBA); }),
        wrote("sixteen.png", [&](const auto& path) { simplified(path, PNG_FORMAT_LINEAR_RGB); }),
        wrote("palette.png", [&](const auto& path) {
            png_image png{};
            png.version = PNG_IMAGE_VERSION;
            png.width = 21;
            png.height = 13;
            png.format = PNG_FORMAT_RGB_COLORMAP;
            png.colormap_entries = 1;
            const Bytes indices(21 * 13, 0);
            const Bytes colours{200, 30, 90};
            ASSERT_TRUE(png_image_write_to_file(&png, path.c_str(), 0, indices.data(), 0, colours.data()));
        }),
        wrote("profile.png", [&](const auto& path) {
            testing::writeBytes(path, testing::handmadePng(
                                          rgb, with([](auto& o) { o.before = {{"iCCP", iccpChunk(testing::displayP3Profile())}}; })));
        }),
        wrote("photo.jpg", [&](const auto& path) { testing::writeJpeg(path, rgb); }),
    };
    for (const auto& path : paths) {
        EXPECT_FALSE(decodesByRows(path)) << path.filename();
        const auto whole = ImageFiles::rawPixelsAndProfile(path);
        ImageFiles::RawRows rows(path);
        EXPECT_EQ(rowsOf(rows), pixelsOf(whole.image)) << path.filename();
        EXPECT_EQ(rows.profile(), whole.profile) << path.filename();
    }
    EXPECT_EQ(ImageFiles::RawRows(folder / "profile.png").profile(), testing::displayP3Profile());
}

TEST(PngRows, RefusesDamagedImageDataWhileReading)
{
    testing::TemporaryFolder folder;
    const PillowImage image = testing::patternImage(0, 21, 40, 30, 3);
    const Bytes good = testing::handmadePng(image, with([](auto& o) { o.chunkBytes = 500; }));
    // The first byte of the image data: after the signature (8), the header chunk (25) and the first
    // IDAT chunk's length and type (8), and the zlib header (2).
    const std::size_t data = 8 + 25 + 8 + 2;
    Bytes flipped = good;
    flipped[data + 300] ^= 0x08;
    Bytes cut = good;
    cut.resize(cut.size() - 12 - 100);  // the end chunk and the last image data
    const struct {
        const char* name;
        Bytes file;
    } cases[] = {
        {"a flipped bit, the chunk's CRC not matching", flipped},
        {"a wrong checksum", testing::handmadePng(image, with([](auto& o) { o.wrongChecksum = true; }))},
        {"a stream cut before its end", testing::handmadePng(image, with([](auto& o) { o.cutBytes = 9; }))},
        {"a file cut in its image data", cut},
        {"a filter type beyond Paeth", testing::handmadePng(image, with([](auto& o) { o.filters = {0, 1, 5}; }))},
        {"data beyond the last row", testing::handmadePng(image, with([](auto& o) { o.extraBytes = 1; }))},
    };
    for (const auto& c : cases) {
        const auto path = folder / "damaged.png";
        testing::writeBytes(path, c.file);
        try {
            ImageFiles::RawRows rows(path);
            (void)rowsOf(rows);
            ADD_FAILURE() << c.name << ": read without an error";
        } catch (const ImageFiles::ReadError& error) {
            EXPECT_EQ(error.description, "cannot identify image file '" + path.string() + "'") << c.name;
        }
    }
}

}  // namespace
}  // namespace rirazovar
