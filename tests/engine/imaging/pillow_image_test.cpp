#include "engine/imaging/pillow_image.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <tuple>

#include <gtest/gtest.h>

#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::patternImage;
using Filter = PillowImage::Filter;

std::vector<std::uint8_t> fromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes(hex.size() / 2);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(std::stoi(hex.substr(2 * i, 2), nullptr, 16));
    return bytes;
}

std::vector<double> numbers(const std::string& text)
{
    std::vector<double> values;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, ',');)
        values.push_back(std::stod(part));
    return values;
}

PillowImage gray(std::int64_t width, std::int64_t height, std::vector<std::uint8_t> values)
{
    return PillowImage(width, height, 1, std::move(values));
}

// Pillow's own resampling, block reduction and thumbnails on seeded images, byte for byte.
TEST(PillowImage, MatchesPillowGoldens)
{
    const std::map<std::string, Filter> filters{{"box", Filter::box},         {"bilinear", Filter::bilinear},
                                                {"hamming", Filter::hamming}, {"bicubic", Filter::bicubic},
                                                {"lanczos", Filter::lanczos}};
    std::istringstream lines(testing::readText(testing::sourceData("engine/imaging/data/pillow_golden.txt")));
    int cases = 0;
    for (std::string line; std::getline(lines, line); ++cases) {
        std::istringstream in(line);
        std::string form;
        std::int64_t bands, width, height;
        int kind;
        std::uint32_t seed;
        in >> form >> bands >> width >> height >> kind >> seed;
        const PillowImage source = patternImage(kind, seed, width, height, bands);
        std::string expected;
        if (form == "R") {
            std::int64_t outWidth, outHeight;
            std::string filter, box, gap;
            in >> outWidth >> outHeight >> filter >> box >> gap >> expected;
            std::optional<PillowImage::BoxF> realBox;
            if (box != "-") {
                const auto v = numbers(box);
                realBox = PillowImage::BoxF{v[0], v[1], v[2], v[3]};
            }
            const auto result = source.resize(outWidth, outHeight, filters.at(filter), realBox,
                                              gap == "-" ? std::nullopt : std::optional(std::stod(gap)));
            EXPECT_EQ(result, PillowImage(outWidth, outHeight, bands, fromHex(expected))) << line.substr(0, 80);
        } else if (form == "D") {
            std::int64_t xFactor, yFactor;
            std::string box;
            in >> xFactor >> yFactor >> box >> expected;
            std::optional<PillowImage::Box> wholeBox;
            if (box != "-") {
                const auto v = numbers(box);
                wholeBox = PillowImage::Box{static_cast<std::int64_t>(v[0]), static_cast<std::int64_t>(v[1]),
                                            static_cast<std::int64_t>(v[2]), static_cast<std::int64_t>(v[3])};
            }
            const auto result = source.reduce(xFactor, yFactor, wholeBox);
            EXPECT_EQ(result.pixels().size(), expected.size() / 2) << line.substr(0, 80);
            EXPECT_EQ(std::vector(result.pixels().begin(), result.pixels().end()), fromHex(expected)) << line.substr(0, 80);
        } else {
            std::int64_t maxWidth, maxHeight, outWidth, outHeight;
            in >> maxWidth >> maxHeight >> outWidth >> outHeight >> expected;
            const auto result = source.thumbnail(maxWidth, maxHeight);
            if (expected == "-")
                EXPECT_EQ(result, source) << line.substr(0, 80);
            else
                EXPECT_EQ(result, PillowImage(outWidth, outHeight, bands, fromHex(expected))) << line.substr(0, 80);
        }
    }
    EXPECT_GT(cases, 250);
}

TEST(PillowImage, RowByRowResizeIsTheWholeResize)
{
    const struct {
        std::int64_t width, height, bands, outWidth, outHeight;
        Filter filter;
        std::int64_t chunk;  // rows added at a time
    } cases[] = {
        {1500, 1125, 3, 283, 212, Filter::lanczos, 16},  // a print tile to its cell
        {301, 97, 3, 57, 29, Filter::lanczos, 5},
        {120, 90, 1, 33, 400, Filter::bicubic, 7},       // across down, down up
        {64, 50, 3, 64, 17, Filter::lanczos, 3},         // down only
        {64, 50, 3, 19, 50, Filter::hamming, 50},        // across only
        {40, 30, 4, 13, 9, Filter::bilinear, 1},         // bands without a fast path
        {7, 5, 3, 7, 5, Filter::lanczos, 2},             // the image itself
        {1, 1, 3, 5, 4, Filter::box, 1},
    };
    for (const auto& c : cases) {
        const auto image = patternImage(1, static_cast<std::uint32_t>(c.width + c.outHeight), c.width, c.height, c.bands);
        PillowImage::RowResize resize(c.width, c.height, c.bands, c.outWidth, c.outHeight, c.filter);
        const auto stride = c.width * c.bands;
        for (std::int64_t y = 0; y < c.height; y += c.chunk)
            resize.addRows(image.pixels().data() + y * stride, std::min(c.chunk, c.height - y));
        EXPECT_EQ(resize.finish(), image.resize(c.outWidth, c.outHeight, c.filter))
            << c.width << "x" << c.height << "x" << c.bands << " to " << c.outWidth << "x" << c.outHeight;
    }
    PillowImage::RowResize unfinished(10, 10, 3, 5, 5, Filter::lanczos);
    unfinished.addRows(patternImage(0, 1, 10, 9, 3).pixels().data(), 9);
    EXPECT_THROW((void)unfinished.finish(), std::logic_error);
}

TEST(PillowImage, ResizeToOwnSizeIsTheImage)
{
    const auto image = patternImage(0, 5, 7, 5, 3);
    EXPECT_EQ(image.resize(7, 5, Filter::lanczos), image);
    EXPECT_EQ(image.resize(7, 5, Filter::bicubic, PillowImage::BoxF{0, 0, 7, 5}, 2.0), image);
}

TEST(PillowImage, SmallWorkedResamples)
{
    for (const auto filter : {Filter::box, Filter::bilinear})
        EXPECT_EQ(gray(2, 1, {0, 255}).resize(1, 1, filter), gray(1, 1, {128}));
    for (const auto filter : {Filter::box, Filter::bilinear, Filter::hamming, Filter::bicubic, Filter::lanczos}) {
        EXPECT_EQ(PillowImage(1, 1, {9, 99, 199}).resize(3, 3, filter), PillowImage(3, 3, {9, 99, 199}));
        EXPECT_EQ(PillowImage(301, 77, {200, 3, 71}).resize(13, 5, filter), PillowImage(13, 5, {200, 3, 71}));
    }
}

TEST(PillowImage, ReduceAveragesRaggedBlocks)
{
    const auto image = gray(3, 3, {10, 20, 30, 40, 50, 60, 70, 80, 90});
    // Blocks of 4, 2, 2 and 1 pixels.
    EXPECT_EQ(image.reduce(2, 2), gray(2, 2, {30, 45, 75, 90}));
    const PillowImage::Box box{1, 0, 3, 2};
    EXPECT_EQ(image.reduce(1, 1, box), image.crop(box));
}

TEST(PillowImage, CropOutsideIsZero)
{
    EXPECT_EQ(gray(2, 2, {7, 8, 9, 10}).crop({-1, -1, 1, 1}), gray(2, 2, {0, 0, 0, 7}));
    EXPECT_EQ(gray(2, 2, {7, 8, 9, 10}).crop({3, 3, 2, 5}), gray(0, 2, {}));
    EXPECT_EQ(gray(3, 2, {1, 2, 3, 4, 5, 6}).crop({1, 0, 3, 2}), gray(2, 2, {2, 3, 5, 6}));
}

// Images of one value, small and large enough to be backed by huge pages, read as the value throughout.
TEST(PillowImage, GreyIsOneValueThroughout)
{
    for (const auto& [width, height, value] : {std::tuple<std::int64_t, std::int64_t, std::uint8_t>{3, 2, 9},
                                                {0, 4, 1}, {5000, 5000, 0}, {4097, 4099, 200}}) {
        const auto image = PillowImage::grey(width, height, value);
        ASSERT_EQ(image.bands(), 1);
        ASSERT_EQ(image.pixels().size(), static_cast<std::size_t>(width * height));
        EXPECT_TRUE(std::all_of(image.pixels().begin(), image.pixels().end(), [&](auto v) { return v == value; }))
            << width << " x " << height;
    }
    EXPECT_THROW((void)PillowImage::grey(-1, 2, 0), std::invalid_argument);
}

TEST(PillowImage, GrayAndRgb)
{
    const struct {
        std::array<std::uint8_t, 3> rgb;
        std::uint8_t luminance;
    } cases[] = {{{255, 0, 0}, 76}, {{0, 255, 0}, 150}, {{0, 0, 255}, 29}, {{128, 128, 128}, 128}, {{255, 255, 255}, 255}};
    for (const auto& c : cases)
        EXPECT_EQ(PillowImage(1, 1, c.rgb).gray(), gray(1, 1, {c.luminance})) << int(c.luminance);
    const auto four = PillowImage(1, 1, 4, {1, 2, 3, 4});
    EXPECT_EQ(four.gray(), four);
    EXPECT_EQ(four.rgb(), four);
    EXPECT_EQ(gray(2, 1, {5, 6}).rgb(), PillowImage(2, 1, 3, {5, 5, 5, 6, 6, 6}));
}

TEST(PillowImage, ThumbnailSizes)
{
    const struct {
        std::int64_t width, height, maxWidth, maxHeight;
        std::optional<PillowImage::Size> size;
    } cases[] = {
        {4000, 3000, 400, 400, PillowImage::Size{400, 300}}, {3000, 4000, 400, 400, PillowImage::Size{300, 400}},
        {10000, 10, 100, 100, PillowImage::Size{100, 1}},    {300, 200, 400, 400, std::nullopt},
        {10, 10000, 100, 100, PillowImage::Size{1, 100}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PillowImage(c.width, c.height, {0, 0, 0}).thumbnailSize(c.maxWidth, c.maxHeight), c.size)
            << c.width << "x" << c.height;
}

TEST(PillowImage, CopiesSharePixelsUntilWritten)
{
    const auto original = patternImage(0, 1, 4, 4, 1);
    auto copy = original;
    EXPECT_EQ(copy.pixels().data(), original.pixels().data());
    copy.mutablePixels()[0] ^= 1;
    EXPECT_NE(copy, original);
    EXPECT_EQ(original, patternImage(0, 1, 4, 4, 1));
}

TEST(PillowImage, RefusesCallsOutsideItsLimits)
{
    const auto image = patternImage(0, 1, 4, 4, 3);
    EXPECT_THROW(PillowImage(2, 2, 3, std::vector<std::uint8_t>(11)), std::invalid_argument);
    EXPECT_THROW((void)image.resize(0, 3, Filter::box), std::invalid_argument);
    EXPECT_THROW((void)image.resize(3, 3, Filter::box, PillowImage::BoxF{0, 0, 4.5, 4}), std::invalid_argument);
    EXPECT_THROW((void)image.resize(3, 3, Filter::box, PillowImage::BoxF{2, 0, 1, 4}), std::invalid_argument);
    EXPECT_THROW((void)image.resize(1, 1, Filter::box, std::nullopt, 0.0), std::invalid_argument);
    EXPECT_THROW((void)image.reduce(0, 1), std::invalid_argument);
    EXPECT_THROW((void)image.reduce(2, 2, PillowImage::Box{-1, 0, 2, 2}), std::invalid_argument);
    EXPECT_THROW((void)image(4, 0, 0), std::out_of_range);
}

}  // namespace
}  // namespace rirazovar
