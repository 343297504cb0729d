#include "engine/imaging/png_encoding.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <atomic>
#include <fstream>
#include <stdexcept>
#include <string>

#include "engine/imaging/image_files.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Chunk {
    std::string type;
    Bytes data;
};

std::uint32_t read32(const Bytes& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes[at]) << 24 | static_cast<std::uint32_t>(bytes[at + 1]) << 16 |
           static_cast<std::uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The chunks of a PNG file after checking its signature and every chunk's CRC.
std::vector<Chunk> chunksOf(const Bytes& file)
{
    const Bytes signature{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    EXPECT_TRUE(std::equal(signature.begin(), signature.end(), file.begin()));
    std::vector<Chunk> chunks;
    std::size_t at = 8;
    while (at + 12 <= file.size()) {
        const auto length = read32(file, at);
        Chunk chunk{std::string(file.begin() + static_cast<long>(at) + 4, file.begin() + static_cast<long>(at) + 8),
                    Bytes(file.begin() + static_cast<long>(at) + 8, file.begin() + static_cast<long>(at + 8 + length))};
        EXPECT_EQ(read32(file, at + 8 + length), crc32(0, file.data() + at + 4, 4 + length)) << chunk.type;
        chunks.push_back(std::move(chunk));
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size());
    return chunks;
}

PillowImage decoded(const Bytes& file)
{
    testing::TemporaryFolder folder;
    std::ofstream(folder / "image.png", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return ImageFiles::rawPixels(folder / "image.png");
}

TEST(PngEncoding, KeepsEveryPixelAcrossStrips)
{
    const struct { std::int64_t width, height, bands; int level; } cases[] = {
        {1, 1, 3, 3}, {1, 1, 1, 3}, {3000, 500, 3, 3}, {2500, 900, 1, 1}, {700, 301, 3, 9}, {5, 4000, 3, 0},
    };
    for (const auto& c : cases) {
        const auto image = testing::patternImage(1, 7, c.width, c.height, c.bands);
        EXPECT_EQ(decoded(PngEncoding::encode(image, 300, c.level)), image)
            << c.width << "x" << c.height << "x" << c.bands << " level " << c.level;
    }
}

TEST(PngEncoding, WritesOneZlibStreamInStripsWithResolutionAndColourSpace)
{
    const auto image = testing::patternImage(0, 3, 3000, 400, 3);
    const auto chunks = chunksOf(PngEncoding::encode(image, 300));
    ASSERT_GE(chunks.size(), 5u);
    EXPECT_EQ(chunks.front().type, "IHDR");
    EXPECT_EQ(chunks.front().data, (Bytes{0, 0, 0x0B, 0xB8, 0, 0, 0x01, 0x90, 8, 2, 0, 0, 0}));
    EXPECT_EQ(chunks[1].type, "sRGB");
    EXPECT_EQ(chunks[2].type, "pHYs");
    EXPECT_EQ(chunks[2].data, (Bytes{0, 0, 0x2E, 0x23, 0, 0, 0x2E, 0x23, 1}));  // 11811 px/m both ways
    EXPECT_EQ(chunks.back().type, "IEND");

    Bytes stream;
    std::size_t idats = 0;
    for (const auto& chunk : chunks)
        if (chunk.type == "IDAT") {
            stream.insert(stream.end(), chunk.data.begin(), chunk.data.end());
            ++idats;
        }
    EXPECT_GT(idats, 1u);
    // zlib checks the header and the Adler-32 of the whole stream.
    Bytes filtered(400 * (3000 * 3 + 1));
    uLongf length = filtered.size();
    ASSERT_EQ(uncompress(filtered.data(), &length, stream.data(), stream.size()), Z_OK);
    EXPECT_EQ(length, filtered.size());

    const auto grey = chunksOf(PngEncoding::encode(image.gray(), 72));
    EXPECT_EQ(grey.front().data[9], 0);  // colour type grey
    EXPECT_EQ(grey[1].type, "pHYs");     // no sRGB mark on grey
}

TEST(PngEncoding, RowsHandedOverInPiecesGiveTheWholeFileInOrder)
{
    const auto image = testing::patternImage(1, 4, 2000, 1500, 3);
    Bytes file;
    std::atomic<int> inside = 0;
    bool overlapped = false;
    PngEncoding::StripEncoder encoder(image.width(), image.height(), 3, 300, [&](std::span<const std::uint8_t> bytes) {
        overlapped = overlapped || ++inside > 1;
        file.insert(file.end(), bytes.begin(), bytes.end());
        --inside;
    });
    for (const std::int64_t rows : {0, 1, 170, 171, 900, 1499})
        encoder.rowsFinished(image.pixels(), rows);
    encoder.finish(image.pixels());
    EXPECT_FALSE(overlapped) << "the sink was called by two threads at once";
    EXPECT_EQ(file, PngEncoding::encode(image, 300));
    EXPECT_EQ(decoded(file), image);
}

TEST(PngEncoding, ASinkErrorEndsTheFile)
{
    const auto image = testing::patternImage(0, 8, 3000, 600, 3);
    int calls = 0;
    PngEncoding::StripEncoder encoder(image.width(), image.height(), 3, 300, [&](std::span<const std::uint8_t>) {
        if (++calls == 3)
            throw std::runtime_error("disk full");
    });
    try {
        encoder.finish(image.pixels());
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "disk full");
    }
    EXPECT_EQ(calls, 3);
}

TEST(PngEncoding, KeepsStraightAlphaMarkedSRGB)
{
    // Strips of several rows and of one, with alpha ranging over every value (0 included, where a
    // premultiplying writer would lose the colour).
    const struct { std::int64_t width, height; } cases[] = {{1, 1}, {700, 301}, {2400, 1697}};
    for (const auto& c : cases) {
        const auto image = testing::patternImage(0, 11, c.width, c.height, 4);
        const auto file = PngEncoding::encode(image, 72);
        const auto chunks = chunksOf(file);
        ASSERT_GE(chunks.size(), 4u);
        EXPECT_EQ(chunks[0].data[9], 6) << "colour type RGB with alpha";
        EXPECT_EQ(chunks[1].type, "sRGB");
        testing::TemporaryFolder folder;
        testing::writeBytes(folder / "surface.png", file);
        EXPECT_EQ(testing::readPngRGBA(folder / "surface.png"), image) << c.width << "x" << c.height;
    }

    // Through the image writer: the same bytes under the name, by way of a hidden sibling.
    testing::TemporaryFolder folder;
    const auto image = testing::patternImage(1, 5, 320, 200, 4);
    ImageFiles::save(image, folder / "show/surface.png", ImageFiles::Dpi{72});
    EXPECT_EQ(testing::readPngRGBA(folder / "show/surface.png"), image);
    EXPECT_EQ(testing::folderEntries(folder / "show"), std::vector<std::string>{"surface.png"});
}

TEST(PngEncoding, PixelsPerMetreRoundResolution)
{
    const struct { int dpi; std::uint32_t ppm; } cases[] = {{300, 11811}, {72, 2835}, {96, 3780}, {0, 0}, {-5, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(PngEncoding::pixelsPerMetre(c.dpi), c.ppm) << c.dpi;
}

}  // namespace
}  // namespace rirazovar
