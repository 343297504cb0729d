#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/imaging/image_header.h"
#include "tests/support/address_space.h"
#include "tests/support/image_containers.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar {
namespace {

using ImageHeader::Type;
using testing::Bytes;

const char* const original = "2021:07:14 09:15:00";
const char* const modified = "2022:01:02 03:04:05";

PillowImage picture(std::int64_t width = 64, std::int64_t height = 48)
{
    return testing::sceneImage(7, width, height);
}

Bytes jpeg(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writeJpeg(path, image); });
}

Bytes png(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writePng(path, image); });
}

Bytes webp(const PillowImage& image)
{
    return testing::fileBytes([&](const auto& path) { testing::writeWebp(path, image); });
}

Bytes heic(const PillowImage& image, const Bytes& exif = {})
{
    return testing::fileBytes([&](const auto& path) { testing::writeHeic(path, image, exif); });
}

Bytes fromText(std::string_view text)
{
    return Bytes(text.begin(), text.end());
}

TEST(ImageHeader, ReadsEachFormatsSizeAndDatesWithoutDecoding)
{
    const PillowImage image = picture(64, 48);
    const Bytes exif = testing::exifWithDates(original, modified);
    const struct {
        const char* name;
        Bytes bytes;
        Type type;
    } cases[] = {
        {"JPEG, APP1", testing::jpegWithExif(jpeg(image), exif), Type::jpeg},
        {"PNG, eXIf before the image data", testing::pngWithExif(png(image), exif), Type::png},
        {"PNG, eXIf after the image data", testing::pngWithExif(png(image), exif, true), Type::png},
        {"WebP, EXIF chunk", testing::webpWithExif(webp(image), 64, 48, exif), Type::webp},
        {"HEIC, Exif item", heic(image, exif), Type::heic},
        {"TIFF, own tags", testing::fileBytes([&](const auto& path) {
             testing::writeTiffWithDates(path, image, original, modified);
         }),
         Type::tiff},
    };
    for (const auto& c : cases) {
        const auto facts = ImageHeader::probe(c.bytes);
        ASSERT_TRUE(facts) << c.name;
        EXPECT_EQ(facts->type, c.type) << c.name;
        EXPECT_EQ(facts->imageCount, 1) << c.name;
        EXPECT_EQ(facts->width, 64) << c.name;
        EXPECT_EQ(facts->height, 48) << c.name;
        EXPECT_EQ(facts->dateTimeOriginal, original) << c.name;
        EXPECT_EQ(facts->dateTime, modified) << c.name;
    }
}

TEST(ImageHeader, TakesEachDateOnlyWhereTheFileHasIt)
{
    const PillowImage image = picture();
    const struct {
        const char* name;
        Bytes bytes;
        std::optional<std::string> original, modified;
    } cases[] = {
        {"no EXIF", jpeg(image), {}, {}},
        {"original only", testing::jpegWithExif(jpeg(image), testing::exifWithDates(original, "")), original, {}},
        {"TIFF date only", testing::pngWithExif(png(image), testing::exifWithDates("", modified)), {}, modified},
        {"TIFF without dates", testing::fileBytes([&](const auto& path) { testing::writeTiff(path, image); }), {}, {}},
        {"a damaged eXIf chunk", [&] {
             Bytes bytes = testing::pngWithExif(png(image), testing::exifWithDates(original, modified));
             bytes[33 + 8 + 20] ^= 0xFF;  // inside the chunk's data: its checksum no longer holds
             return bytes;
         }(),
         {}, {}},
    };
    for (const auto& c : cases) {
        const auto facts = ImageHeader::probe(c.bytes);
        ASSERT_TRUE(facts) << c.name;
        EXPECT_EQ(facts->dateTimeOriginal, c.original) << c.name;
        EXPECT_EQ(facts->dateTime, c.modified) << c.name;
    }
}

TEST(ImageHeader, CountsTheImagesOfAnAnimation)
{
    const auto facts = ImageHeader::probe(testing::animatedWebp({picture(32, 24), testing::quadrantImage(32, 24)}));
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->type, Type::webp);
    EXPECT_EQ(facts->imageCount, 2);
    EXPECT_EQ(facts->width, 32);
    EXPECT_EQ(facts->height, 24);
}

TEST(ImageHeader, TellsHeicFromOtherHeifCodingsByTheBrands)
{
    // libheif writes the major brand "heic" and the compatible brands "mif1", "heic" and "miaf"; the
    // same file with other brands in their place.
    const Bytes file = heic(picture());
    ASSERT_EQ(std::string(file.begin() + 4, file.begin() + 28), std::string("ftypheic\0\0\0\0mif1heicmiaf", 24));
    const struct {
        const char* major;
        const char* compatible;
        Type type;
    } cases[] = {
        {"heic", "mif1heicmiaf", Type::heic},
        {"heix", "mif1heixmiaf", Type::heic},
        {"mif1", "mif1heicmiaf", Type::heic},
        {"mif1", "mif1miafMiHE", Type::heif},
        {"mif1", "mif1avifmiaf", Type::otherHeif},
        {"avif", "mif1avifmiaf", Type::otherHeif},
    };
    for (const auto& c : cases) {
        Bytes bytes = file;
        std::memcpy(bytes.data() + 8, c.major, 4);
        std::memcpy(bytes.data() + 16, c.compatible, 12);
        const auto facts = ImageHeader::probe(bytes);
        ASSERT_TRUE(facts) << c.major << " " << c.compatible;
        EXPECT_EQ(facts->type, c.type) << c.major << " " << c.compatible;
    }
}

TEST(ImageHeader, ReportsAHugeSizeAsTheHeaderStatesIt)
{
    // Beyond what the decoders take, on a side and in all: the caller judges it.
    for (const auto& [width, height] : {std::pair<std::uint32_t, std::uint32_t>{1026, 87211}, {200000, 300000}}) {
        const auto facts = ImageHeader::probe(testing::pngHeader(width, height));
        ASSERT_TRUE(facts) << width << " × " << height;
        EXPECT_EQ(facts->width, width);
        EXPECT_EQ(facts->height, height);
    }
}

// A chunk before the image data that claims more than the chunk limit ends the reading: the probe
// reserves nothing for it, whatever the chunk's kind.
TEST(ImageHeader, AChunkClaimingGigabytesReservesNothing)
{
    for (const char* type : {"tEXt", "zTXt", "iTXt", "eXIf", "iCCP", "sPLT", "prVt"}) {
        const Bytes file = testing::pngWithLongChunk(type, 1'600'000'000);
        EXPECT_FALSE(ImageHeader::probe(file)) << type;
        const std::int64_t growth = testing::addressSpaceGrowth([&] { (void)ImageHeader::probe(file); });
        EXPECT_GE(growth, 0) << type;
        EXPECT_LT(growth, 64 * 1024) << type << ": kilobytes reserved";
    }
}

TEST(ImageHeader, RefusesWhatTheFormatsLibraryRefuses)
{
    const Bytes file = jpeg(picture());
    Bytes pngThenJpeg = fromText("\x89PNG\r\n\x1A\n");
    pngThenJpeg.insert(pngThenJpeg.end(), file.begin(), file.end());
    Bytes damagedHeader = testing::pngHeader(64, 48);
    damagedHeader[29] ^= 0xFF;  // the header chunk's checksum
    const struct {
        const char* name;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"text", fromText("Hello, this is no image at all.")},
        {"GIF", fromText("GIF89a\x01\x00\x01\x00\x00\x00\x00;")},
        {"PNG signature before JPEG data", pngThenJpeg},
        {"a damaged PNG header", damagedHeader},
        {"the first bytes of a JPEG", Bytes(file.begin(), file.begin() + 40)},
        {"RIFF but no WebP data", fromText(std::string("RIFF\x04\x00\x00\x00WEBP", 12))},
        {"an ftyp box of no HEIF", fromText(std::string("\x00\x00\x00\x14" "ftypisom\x00\x00\x00\x00isom", 20))},
        {"TIFF magic alone", fromText(std::string("II*\x00\x08\x00\x00\x00", 8))},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ImageHeader::probe(c.bytes)) << c.name;
}

}  // namespace
}  // namespace rirazovar
