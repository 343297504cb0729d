#include "engine/print/cmyk_converter.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <random>
#include <string>

#include "engine/core/file_contents.h"
#include "tests/support/engine_errors.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/print/printer_pdf_fixture.h"
#include "tests/support/proof_tables.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::engineErrorOf;
using testing::pressProfile;
using testing::savedProfile;
using testing::srgbProfile;

const std::string profileMessage = "The required ISO Coated v2 (ECI) CMYK profile is missing or incorrect.";

const Bytes& pressTable()
{
    static const Bytes bytes = fileContents(CMYKConverter::tableURL(testing::pressProfilePath()));
    return bytes;
}

// An RGB matrix-shaper profile of sRGB's white and primaries, with the given curve, primaries moved
// by the given amount in x of red, and the given description.
Bytes rgbProfile(const cmsToneCurve* curve, double redShift = 0, const char* description = nullptr)
{
    const cmsCIExyY white{0.3127, 0.3290, 1.0};
    const cmsCIExyYTRIPLE primaries{{0.64 + redShift, 0.33, 1.0}, {0.30, 0.60, 1.0}, {0.15, 0.06, 1.0}};
    cmsToneCurve* curves[] = {const_cast<cmsToneCurve*>(curve), const_cast<cmsToneCurve*>(curve),
                              const_cast<cmsToneCurve*>(curve)};
    cmsHPROFILE profile = cmsCreateRGBProfile(&white, &primaries, curves);
    if (description) {
        cmsMLU* text = cmsMLUalloc(nullptr, 1);
        cmsMLUsetASCII(text, "en", "US", description);
        cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
        cmsMLUfree(text);
    }
    return savedProfile(profile);
}

Bytes renamed(const Bytes& profileBytes, const char* description)
{
    cmsHPROFILE profile = cmsOpenProfileFromMem(profileBytes.data(), static_cast<cmsUInt32Number>(profileBytes.size()));
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    return savedProfile(profile);
}

// The byte a 16-bit table value stands for: v · 255 / 65535, rounded.
std::uint8_t byteOf(std::uint16_t value)
{
    return static_cast<std::uint8_t>(std::lround(value * 255.0 / 65535.0));
}

// Node values that name their own grid point and channel.
std::vector<std::uint16_t> pointEntry(std::int64_t r, std::int64_t g, std::int64_t b)
{
    return {static_cast<std::uint16_t>(r * 9000 + 100), static_cast<std::uint16_t>(g * 9000 + 300),
            static_cast<std::uint16_t>(b * 9000 + 500), static_cast<std::uint16_t>((r + g + b) * 3000 + 700)};
}

// A table of the grid n with a valid header and length whose values are not read; cheap at n = 256.
Bytes tableOfGrid(const Bytes& profile, std::uint32_t n, std::uint32_t channels = 4)
{
    Bytes bytes = testing::lookupTableBytes(profile, 2, channels, pointEntry);
    bytes.resize(48);
    for (int i = 0; i < 4; ++i)
        bytes[8 + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(n >> (8 * i));
    bytes.resize(48 + std::size_t{n} * n * n * channels * 2, 0x5A);
    return bytes;
}

TEST(CMYKConverter, TableLiesBesideItsProfile)
{
    const struct { const char* profile; const char* table; } cases[] = {
        {"/assets/color/ISOcoated_v2_eci.icc", "/assets/color/ISOcoated_v2_eci.srgb-cmyk.lut"},
        {"/a/press.v2.icm", "/a/press.v2.srgb-cmyk.lut"},
        {"relative/press", "relative/press.srgb-cmyk.lut"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMYKConverter::tableURL(c.profile), c.table) << c.profile;
}

TEST(CMYKConverter, RefusesProfilesAndTablesThatDoNotBelongTogether)
{
    const Bytes& profile = pressProfile();
    const Bytes good = testing::lookupTableBytes(profile, 3, 4, pointEntry);
    auto withByte = [](Bytes bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    Bytes longer = good;
    longer.push_back(0);
    // The same profile with another creation date: still CMYK, another digest.
    const Bytes otherProfile = withByte(profile, 25, static_cast<std::uint8_t>(profile[25] ^ 1));
    const Bytes rgb = srgbProfile();
    // Grids 256 and 257 take over 100 MB each: one at a time.
    for (const std::uint32_t n : {2u, 3u, 256u}) {
        const Bytes table = n == 256 ? tableOfGrid(profile, n) : testing::lookupTableBytes(profile, n, 4, pointEntry);
        EXPECT_EQ(engineErrorOf([&] { (void)CMYKConverter(profile, table); }), "(no error)") << "grid " << n;
    }
    EXPECT_EQ(engineErrorOf([&] { (void)CMYKConverter(profile, tableOfGrid(profile, 257)); }), profileMessage);

    const struct {
        const char* name;
        Bytes profile;
        Bytes table;
    } cases[] = {
        {"grid 1", profile, testing::lookupTableBytes(profile, 1, 4, pointEntry)},
        {"three channels", profile, testing::lookupTableBytes(profile, 3, 3, [](auto r, auto g, auto b) {
             auto values = pointEntry(r, g, b);
             values.pop_back();
             return values;
         })},
        {"one byte too many", profile, longer},
        {"one byte too few", profile, Bytes(good.begin(), good.end() - 1)},
        {"header only", profile, Bytes(good.begin(), good.begin() + 48)},
        {"empty table", profile, {}},
        {"changed magic", profile, withByte(good, 0, 'r')},
        {"magic without its zero bytes", profile, withByte(good, 7, ' ')},
        {"another profile's digest", profile, testing::lookupTableBytes(otherProfile, 3, 4, pointEntry)},
        {"RGB profile", rgb, testing::lookupTableBytes(rgb, 3, 4, pointEntry)},
        {"no profile", {}, testing::lookupTableBytes({}, 3, 4, pointEntry)},
        {"profile that does not parse", Bytes(200, 7), testing::lookupTableBytes(Bytes(200, 7), 3, 4, pointEntry)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)CMYKConverter(c.profile, c.table); }), profileMessage) << c.name;
}

TEST(CMYKConverter, GridNodesGiveTheirNodesBytesExactly)
{
    const Bytes& profile = pressProfile();
    // Grids whose nodes fall on whole 8-bit values: 255 / (n − 1) is a whole number.
    for (const std::uint32_t n : {2u, 6u, 18u}) {
        const CMYKConverter converter(profile, testing::lookupTableBytes(profile, n, 4, pointEntry));
        const std::int64_t spacing = 255 / (n - 1);
        Bytes rgb;
        std::vector<std::array<std::int64_t, 3>> nodes;
        for (std::int64_t r = 0; r < n; ++r)
            for (std::int64_t g = 0; g < n; ++g)
                for (std::int64_t b = 0; b < n; ++b) {
                    nodes.push_back({r, g, b});
                    for (const auto k : {r, g, b})
                        rgb.push_back(static_cast<std::uint8_t>(k * spacing));
                }
        const Bytes cmyk = converter.convert(rgb, static_cast<std::int64_t>(nodes.size()), 1);
        ASSERT_EQ(cmyk.size(), nodes.size() * 4);
        for (std::size_t i = 0; i < nodes.size(); ++i) {
            const auto expected = pointEntry(nodes[i][0], nodes[i][1], nodes[i][2]);
            for (std::size_t c = 0; c < 4; ++c)
                ASSERT_EQ(cmyk[i * 4 + c], byteOf(expected[c]))
                    << "grid " << n << " node " << nodes[i][0] << "," << nodes[i][1] << "," << nodes[i][2] << " channel " << c;
        }
    }

    // The shipped table's grid does not fall on whole values inside, but black and white are its
    // first and last nodes.
    const CMYKConverter press(profile, pressTable());
    const std::uint32_t n = pressTable()[8] | pressTable()[9] << 8;
    const auto node = [&](std::size_t index, std::size_t c) {
        const std::size_t at = 48 + (index * 4 + c) * 2;
        return static_cast<std::uint16_t>(pressTable()[at] | pressTable()[at + 1] << 8);
    };
    const Bytes ends = press.convert(Bytes{0, 0, 0, 255, 255, 255}, 2, 1);
    for (std::size_t c = 0; c < 4; ++c) {
        EXPECT_EQ(ends[c], byteOf(node(0, c))) << "black, channel " << c;
        EXPECT_EQ(ends[4 + c], byteOf(node(std::size_t{n} * n * n - 1, c))) << "white, channel " << c;
    }
}

TEST(CMYKConverter, RoundsSixteenBitValuesToTheNearestByte)
{
    const Bytes& profile = pressProfile();
    const struct { std::uint16_t value; std::uint8_t byte; } cases[] = {
        {65535, 255}, {32768, 128}, {32767, 127}, {128, 0}, {129, 1}, {0, 0}, {257, 1}, {65406, 254}, {65407, 255},
        {65408, 255},
    };
    for (const auto& c : cases) {
        // Every node holds the value, so every pixel gives it.
        const CMYKConverter converter(profile, testing::lookupTableBytes(profile, 2, 4, [&](auto, auto, auto) {
                                          return std::vector<std::uint16_t>(4, c.value);
                                      }));
        const Bytes cmyk = converter.convert(Bytes{0, 0, 0, 255, 255, 255, 90, 200, 13}, 3, 1);
        for (const auto byte : cmyk)
            ASSERT_EQ(byte, c.byte) << c.value;
    }
}

// The tetrahedral interpolation of the table in real numbers, for comparison.
std::array<double, 4> tetrahedral(const Bytes& table, std::array<std::uint8_t, 3> rgb)
{
    const std::int64_t n = table[8] | table[9] << 8;
    const auto value = [&](std::array<std::int64_t, 3> node, std::size_t c) {
        const std::size_t at = 48 + static_cast<std::size_t>(((node[0] * n + node[1]) * n + node[2]) * 4 + static_cast<std::int64_t>(c)) * 2;
        return static_cast<double>(table[at] | table[at + 1] << 8);
    };
    std::array<std::int64_t, 3> lower{};
    std::array<double, 3> fraction{};
    for (std::size_t a = 0; a < 3; ++a) {
        const double position = rgb[a] * static_cast<double>(n - 1) / 255.0;
        lower[a] = std::min<std::int64_t>(static_cast<std::int64_t>(position), n - 2);
        fraction[a] = position - static_cast<double>(lower[a]);
    }
    std::array<std::size_t, 3> order{0, 1, 2};
    std::sort(order.begin(), order.end(), [&](std::size_t x, std::size_t y) { return fraction[x] > fraction[y]; });
    std::array<double, 4> result{};
    for (std::size_t c = 0; c < 4; ++c) {
        auto corner = lower;
        double previous = value(corner, c);
        double sum = previous;
        for (const std::size_t axis : order) {
            ++corner[axis];
            const double next = value(corner, c);
            sum += (next - previous) * fraction[axis];
            previous = next;
        }
        result[c] = sum * 255.0 / 65535.0;
    }
    return result;
}

TEST(CMYKConverter, InterpolatesInsideTheShippedTableLikeRealArithmetic)
{
    const CMYKConverter converter(pressProfile(), pressTable());
    std::mt19937 random(30);
    Bytes rgb;
    for (int i = 0; i < 3 * 20000; ++i)
        rgb.push_back(static_cast<std::uint8_t>(random() & 255));
    // And the grid's edges: a channel at 255 stays in the last cell.
    for (const std::uint8_t edge : {0, 1, 254, 255})
        for (const std::uint8_t other : {0, 128, 255})
            rgb.insert(rgb.end(), {edge, other, 255, 255, edge, other, other, 255, edge});
    const auto pixels = static_cast<std::int64_t>(rgb.size() / 3);
    const Bytes cmyk = converter.convert(rgb, pixels, 1);
    for (std::int64_t i = 0; i < pixels; ++i) {
        const auto at = static_cast<std::size_t>(i);
        const auto expected = tetrahedral(pressTable(), {rgb[at * 3], rgb[at * 3 + 1], rgb[at * 3 + 2]});
        for (std::size_t c = 0; c < 4; ++c)
            ASSERT_LE(std::fabs(cmyk[at * 4 + c] - expected[c]), 0.52)
                << "pixel " << int{rgb[at * 3]} << "," << int{rgb[at * 3 + 1]} << "," << int{rgb[at * 3 + 2]} << " channel " << c;
    }
}

TEST(CMYKConverter, CountsAProfileAsSRGBByItsNumbersNotItsName)
{
    const cmsFloat64Number srgbParameters[] = {2.4, 1.0 / 1.055, 0.055 / 1.055, 1.0 / 12.92, 0.04045};
    cmsToneCurve* srgbCurve = cmsBuildParametricToneCurve(nullptr, 4, srgbParameters);
    cmsToneCurve* gamma22 = cmsBuildGamma(nullptr, 2.2);
    const struct {
        const char* name;
        Bytes profile;
        bool srgb;
    } cases[] = {
        {"Little CMS's sRGB", srgbProfile(), true},
        {"sRGB rebuilt from its primaries", rgbProfile(srgbCurve), true},
        {"sRGB of icc-profiles-free (version 2, curve table)", fileContents("/usr/share/color/icc/sRGB.icc"), true},
        {"Display P3", testing::displayP3Profile(), false},
        {"Display P3 named sRGB", renamed(testing::displayP3Profile(), "sRGB IEC61966-2.1"), false},
        {"sRGB primaries with gamma 2.2", rgbProfile(gamma22, 0, "sRGB"), false},
        {"red moved by 0.01", rgbProfile(srgbCurve, 0.01), false},
        {"Adobe RGB", fileContents("/usr/share/color/icc/compatibleWithAdobeRGB1998.icc"), false},
        {"the press profile", pressProfile(), false},
        {"not a profile", Bytes(300, 1), false},
        {"empty", {}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CMYKConverter::isSRGB(c.profile), c.srgb) << c.name;
    cmsFreeToneCurve(srgbCurve);
    cmsFreeToneCurve(gamma22);
}

TEST(CMYKConverter, TransformsOnlySourcesThatAreNotSRGB)
{
    const Bytes& profile = pressProfile();
    const CMYKConverter plain(profile, pressTable());
    const CMYKConverter srgb(profile, pressTable(), srgbProfile());
    const Bytes p3Profile = testing::displayP3Profile();
    const CMYKConverter p3(profile, pressTable(), p3Profile);
    EXPECT_FALSE(plain.transformsSource());
    EXPECT_FALSE(srgb.transformsSource());
    EXPECT_TRUE(p3.transformsSource());

    const Bytes rgb{200, 30, 40, 128, 128, 128, 20, 180, 60};
    EXPECT_EQ(srgb.convert(rgb, 3, 1), plain.convert(rgb, 3, 1));
    // Display P3's red is redder than sRGB's: more magenta and yellow, less cyan than the same numbers.
    const Bytes asP3 = p3.convert(rgb, 3, 1), asSRGB = plain.convert(rgb, 3, 1);
    EXPECT_LE(asP3[0], asSRGB[0]);
    EXPECT_GT(asP3[1] + asP3[2], asSRGB[1] + asSRGB[2] + 4);
    // Grey stays grey: the two share white point and tone curve.
    for (std::size_t c = 4; c < 8; ++c)
        EXPECT_NEAR(asP3[c], asSRGB[c], 2) << "grey, channel " << c - 4;

    // A transform goes a run of pixels at a time: any split of the rows gives the same bytes.
    std::mt19937 random(7);
    Bytes picture(3 * 97 * 61);
    for (auto& byte : picture)
        byte = static_cast<std::uint8_t>(random() & 255);
    const Bytes whole = p3.convert(picture, 97, 61);
    Bytes byRows;
    for (std::int64_t y = 0; y < 61; ++y) {
        const Bytes row = p3.convert(std::span(picture).subspan(static_cast<std::size_t>(y * 97 * 3), 97 * 3), 97, 1);
        byRows.insert(byRows.end(), row.begin(), row.end());
    }
    EXPECT_EQ(byRows, whole);
    EXPECT_EQ(p3.profileData(), profile);
}

TEST(CMYKConverter, RefusesSourcesItCannotTurnIntoSRGB)
{
    const Bytes& profile = pressProfile();
    const struct { const char* name; Bytes source; } cases[] = {
        {"not a profile", Bytes(300, 1)},
        {"empty", {}},
        {"a CMYK profile", profile},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)CMYKConverter(profile, pressTable(), c.source); }),
                  "This colour conversion is not supported.")
            << c.name;
}

TEST(CMYKConverter, RefusesPixelsThatAreNotWidthTimesHeight)
{
    const Bytes& profile = pressProfile();
    const CMYKConverter plain(profile, pressTable());
    const CMYKConverter p3(profile, pressTable(), testing::displayP3Profile());
    const Bytes twelve(12 * 3, 100);
    const struct { const char* name; std::size_t bytes; std::int64_t width, height; } cases[] = {
        {"one byte short", 12 * 3 - 1, 4, 3}, {"one byte over", 12 * 3 + 1, 4, 3}, {"other shape", 12 * 3, 5, 3},
        {"negative width", 12 * 3, -4, -3},   {"overflowing size", 12 * 3, INT64_MAX, 3},
    };
    for (const auto* converter : {&plain, &p3})
        for (const auto& c : cases) {
            const Bytes rgb(c.bytes, 100);
            EXPECT_EQ(engineErrorOf([&] { (void)converter->convert(rgb, c.width, c.height); }), "CMYK conversion failed.")
                << c.name;
        }
    EXPECT_TRUE(plain.convert({}, 0, 5).empty());
    EXPECT_TRUE(p3.convert({}, 7, 0).empty());
    EXPECT_EQ(plain.convert(twelve, 4, 3).size(), 48u);
}

TEST(CMYKConverter, ShippedTableSeparatesLikeAPress)
{
    const CMYKConverter converter(pressProfile(), pressTable());
    // White is paper: no ink. Black is a rich black carried mostly by the black plate, beyond what the
    // ink limit allows. Cyan, magenta and yellow lean on their own plates.
    const Bytes cmyk = converter.convert(Bytes{255, 255, 255, 0, 0, 0, 0, 160, 230, 230, 0, 120, 250, 220, 0}, 5, 1);
    EXPECT_EQ(Bytes(cmyk.begin(), cmyk.begin() + 4), (Bytes{0, 0, 0, 0}));
    EXPECT_GT(cmyk[7], 200);
    EXPECT_GT(cmyk[4] + cmyk[5] + cmyk[6] + cmyk[7], 714);
    EXPECT_GT(cmyk[8], cmyk[9] + 60);   // a blue-green: cyan leads
    EXPECT_GT(cmyk[13], cmyk[12] + 60);  // a pink-red: magenta leads
    EXPECT_GT(cmyk[18], cmyk[17] + 60);  // a warm yellow: yellow leads
}

}  // namespace
}  // namespace rirazovar
