#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/imaging/exif_block.h"
#include "engine/imaging/image_header.h"
#include "tests/support/image_containers.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/place_fixtures.h"

namespace rirazovar {
namespace {

using testing::Bytes;
using testing::GPSTags;

// 52°22'30" and 4°53'24", summed as the reader sums them.
const double north = 52.0 + 22.0 / 60.0 + 30.0 / 3600.0;
const double east = 4.0 + 53.0 / 60.0 + 24.0 / 3600.0;

GPSTags amsterdam()
{
    return {GPSTags::dms(52, 22, 30), "N", GPSTags::dms(4, 53, 24), "E"};
}

TEST(ExifBlock, ReadsTheGPSPositionAndItsReferences)
{
    const auto position = ExifBlock::gps(testing::exifWithGPS(amsterdam()));
    ASSERT_TRUE(position);
    EXPECT_EQ(position->latitude, north);
    EXPECT_EQ(position->longitude, east);
    EXPECT_EQ(position->latitudeReference, "N");
    EXPECT_EQ(position->longitudeReference, "E");

    GPSTags unreferenced = amsterdam();
    unreferenced.latitudeReference.clear();
    unreferenced.longitudeReference = "West";
    const auto bare = ExifBlock::gps(testing::exifWithGPS(unreferenced));
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->latitudeReference, std::nullopt);
    EXPECT_EQ(bare->longitudeReference, "West");
}

TEST(ExifBlock, GivesNoPositionForCoordinatesThatAreNotThreeRationals)
{
    const auto with = [](auto change) {
        GPSTags tags = amsterdam();
        change(tags);
        return testing::exifWithGPS(tags);
    };
    const Bytes whole = testing::exifWithGPS(amsterdam());
    const struct {
        const char* name;
        Bytes block;
    } cases[] = {
        {"no latitude", with([](GPSTags& t) { t.latitude.clear(); })},
        {"no longitude", with([](GPSTags& t) { t.longitude.clear(); })},
        {"two rationals", with([](GPSTags& t) { t.latitude.pop_back(); })},
        {"four rationals", with([](GPSTags& t) { t.longitude.push_back({1, 1}); })},
        {"a zero denominator in the degrees", with([](GPSTags& t) { t.latitude[0] = {52, 0}; })},
        {"a zero denominator in the seconds", with([](GPSTags& t) { t.longitude[2] = {0, 0}; })},
        {"no GPS directory", testing::exifWithDates("2021:07:14 09:15:00", "")},
        {"cut before the coordinates", Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2))},
        {"a header alone", Bytes(whole.begin(), whole.begin() + 8)},
        {"empty", {}},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ExifBlock::gps(c.block)) << c.name;
}

TEST(ExifBlock, FindsTheBlockOfEveryUploadFormat)
{
    for (const std::string& format : testing::gpsFormats) {
        const Bytes file = testing::imageWithGPS(format, amsterdam());
        ASSERT_TRUE(ImageHeader::probe(file)) << format;
        const auto position = ExifBlock::gps(ImageHeader::exifBlock(file));
        ASSERT_TRUE(position) << format;
        EXPECT_NEAR(position->latitude, north, 1e-9) << format;
        EXPECT_NEAR(position->longitude, east, 1e-9) << format;
        EXPECT_EQ(position->latitudeReference, "N") << format;
    }
    EXPECT_TRUE(ImageHeader::exifBlock(testing::fileBytes([](const auto& path) {
                    testing::writeTiff(path, PillowImage(4, 4, 3, std::vector<std::uint8_t>(48, 9)));
                })).empty());
    EXPECT_TRUE(ImageHeader::exifBlock(Bytes{'G', 'I', 'F', '8', '9', 'a'}).empty());
}

// A classic TIFF structure in either byte order whose GPS directory lies at `at`, far beyond the first
// 64 KiB when asked: the directory (latitude reference, latitude, longitude) and then its values.
struct TiffGPS {
    Bytes bytes;
    bool little;

    void put(std::size_t at, std::uint32_t value, int size)
    {
        for (int i = 0; i < size; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * (little ? i : size - 1 - i)));
    }

    TiffGPS(bool littleEndian, std::size_t at) : bytes(at + 2 + 3 * 12 + 4 + 48, 0), little(littleEndian)
    {
        bytes[0] = bytes[1] = little ? 'I' : 'M';
        put(2, 42, 2);
        put(4, 8, 4);
        put(at, 3, 2);
        const std::size_t values = at + 2 + 3 * 12 + 4;
        const struct {
            std::uint32_t tag, type, count, value;
        } entries[] = {{1, 2, 2, 0}, {2, 5, 3, static_cast<std::uint32_t>(values)}, {4, 5, 3, static_cast<std::uint32_t>(values + 24)}};
        for (std::size_t e = 0; e < 3; ++e) {
            const std::size_t entry = at + 2 + e * 12;
            put(entry, entries[e].tag, 2);
            put(entry + 2, entries[e].type, 2);
            put(entry + 4, entries[e].count, 4);
            put(entry + 8, entries[e].value, 4);
        }
        bytes[at + 2 + 8] = 'S';  // the reference's text lies inside its entry
        const std::uint32_t rationals[] = {33, 1, 52, 1, 3, 2, 151, 1, 12, 1, 0, 1};
        for (std::size_t r = 0; r < 12; ++r)
            put(values + 4 * r, rationals[r], 4);
    }
};

TEST(ExifBlock, MovesATiffsGPSDirectoryIntoABlockOfItsOwn)
{
    for (const bool little : {true, false}) {
        for (const std::size_t at : {std::size_t{8}, std::size_t{200000}}) {
            TiffGPS tiff(little, at);
            const auto position = ExifBlock::gps(ExifBlock::fromTiffGPSDirectory(tiff.bytes, at));
            ASSERT_TRUE(position) << little << " " << at;
            EXPECT_EQ(position->latitude, 33.0 + 52.0 / 60.0 + 1.5 / 3600.0);
            EXPECT_EQ(position->longitude, 151.0 + 12.0 / 60.0);
            EXPECT_EQ(position->latitudeReference, "S");
        }
    }
}

TEST(ExifBlock, LeavesOutWhatLiesOutsideTheTiff)
{
    const std::size_t at = 100;
    TiffGPS valuesOutside(true, at);
    valuesOutside.put(at + 2 + 12 + 8, 0xFFFFFFF0, 4);  // the latitude's values
    TiffGPS tooManyEntries(true, at);
    tooManyEntries.put(at, 0xFFFF, 2);
    TiffGPS unknownType(true, at);
    unknownType.put(at + 2 + 24 + 2, 99, 2);  // the longitude's type
    TiffGPS hugeCount(true, at);
    hugeCount.put(at + 2 + 12 + 4, 0xFFFFFFFF, 4);
    const struct {
        const char* name;
        Bytes bytes;
        std::uint64_t offset;
    } cases[] = {
        {"values outside the file", valuesOutside.bytes, at},
        {"more entries than the file holds", tooManyEntries.bytes, at},
        {"a type TIFF does not know", unknownType.bytes, at},
        {"a count beyond any file", hugeCount.bytes, at},
        {"a directory beyond the end", TiffGPS(true, at).bytes, 1u << 30},
        {"a directory at the very end", TiffGPS(true, at).bytes, TiffGPS(true, at).bytes.size() - 1},
        {"no byte order", Bytes(200, 0), 8},
    };
    for (const auto& c : cases)
        EXPECT_FALSE(ExifBlock::gps(ExifBlock::fromTiffGPSDirectory(c.bytes, c.offset))) << c.name;
    EXPECT_TRUE(ExifBlock::fromTiffGPSDirectory(Bytes(200, 0), 8).empty());
}

}  // namespace
}  // namespace rirazovar
