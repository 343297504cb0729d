#include "engine/composition/print_proof.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <limits>

#include "tests/support/assets.h"
#include "tests/support/engine_errors.h"
#include "tests/support/proof_tables.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using testing::engineErrorOf;

const std::string profileMessage = "The required ISO Coated v2 (ECI) CMYK profile is missing or incorrect.";

// Entries that name their own grid point, so that a lookup shows which entries it read.
std::array<std::uint16_t, 3> pointEntry(std::int64_t r, std::int64_t g, std::int64_t b)
{
    return {static_cast<std::uint16_t>(r * 1000 + 7), static_cast<std::uint16_t>(g * 1000 + 11),
            static_cast<std::uint16_t>(b * 1000 + 13)};
}

void writeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PrintProof, DecodesTheEntriesInFileOrder)
{
    const auto profile = testing::stubProfile();
    const auto table = testing::proofTableBytes(profile, 2, pointEntry);
    ASSERT_EQ(table.size(), 96u);
    const PrintProof proof(profile, table);
    EXPECT_EQ(proof.grid(), 2);
    ASSERT_EQ(proof.table().size(), 24u);
    EXPECT_EQ(proof.table()[0], 7);
    EXPECT_EQ(proof.table()[3 * 1 + 2], 1013);  // blue is the fastest axis
    EXPECT_EQ(proof.table()[3 * 4], 1007);      // red the slowest
}

TEST(PrintProof, RefusesTablesThatDoNotFitTheirProfile)
{
    const auto profile = testing::stubProfile();
    auto withByte = [](std::vector<std::uint8_t> bytes, std::size_t at, std::uint8_t value) {
        bytes[at] = value;
        return bytes;
    };
    const auto good = testing::proofTableBytes(profile, 3, pointEntry);
    auto longer = good;
    longer.push_back(0);
    const struct { const char* name; std::vector<std::uint8_t> table; } cases[] = {
        {"four channels", testing::proofTableBytes(profile, 2, pointEntry, 4)},
        {"grid 1", testing::proofTableBytes(profile, 1, pointEntry)},
        {"grid 257 header", withByte(withByte(good, 8, 1), 9, 1)},
        {"one byte too many", longer},
        {"one byte too few", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"wrong magic", withByte(good, 0, 'r')},
        {"other profile", testing::proofTableBytes(testing::stubProfile('q'), 3, pointEntry)},
        {"header only", std::vector<std::uint8_t>(good.begin(), good.begin() + 47)},
        {"empty", {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(engineErrorOf([&] { (void)PrintProof(profile, c.table); }), profileMessage) << c.name;
    EXPECT_EQ(engineErrorOf([&] { (void)PrintProof(profile, good); }), "(no error)");
}

TEST(PrintProof, LooksUpGridPointsExactlyAndClampsOutside)
{
    const auto profile = testing::stubProfile();
    const PrintProof proof(profile, testing::proofTableBytes(profile, 5, pointEntry));
    const auto entry = [](std::int64_t r, std::int64_t g, std::int64_t b) {
        const auto values = pointEntry(r, g, b);
        return PrintProof::RGB{values[0] / 65535.0, values[1] / 65535.0, values[2] / 65535.0};
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const struct { PrintProof::RGB colour; PrintProof::RGB expected; } cases[] = {
        {{0, 0, 0}, entry(0, 0, 0)},
        {{1, 1, 1}, entry(4, 4, 4)},
        {{0.25, 0.5, 0.75}, entry(1, 2, 3)},
        {{-3, 7, 1.0001}, entry(0, 4, 4)},
        {{nan, 0, 0.5}, entry(4, 0, 2)},
        {{0.125, 0, 0}, {(entry(0, 0, 0)[0] + entry(1, 0, 0)[0]) / 2, entry(0, 0, 0)[1], entry(0, 0, 0)[2]}},
    };
    for (const auto& c : cases) {
        const auto result = proof.printable(c.colour);
        for (std::size_t n = 0; n < 3; ++n)
            EXPECT_DOUBLE_EQ(result[n], c.expected[n]) << c.colour[0] << " " << c.colour[1] << " " << c.colour[2];
    }
}

TEST(PrintProof, LoadsOnceAndCachesByProfilePath)
{
    testing::TemporaryFolder assets;
    const auto profilePath = PrintProof::profilePath(assets.path());
    EXPECT_EQ(PrintProof::tableURL(profilePath), assets.path() / "color" / "ISOcoated_v2_eci.srgb-proof.lut");
    EXPECT_EQ(engineErrorOf([&] { (void)PrintProof::load(assets.path()); }), profileMessage);

    const auto profile = testing::stubProfile();
    writeFile(profilePath, profile);
    EXPECT_EQ(engineErrorOf([&] { (void)PrintProof::load(assets.path()); }), profileMessage);
    writeFile(PrintProof::tableURL(profilePath), testing::proofTableBytes(testing::stubProfile('x'), 2, pointEntry));
    EXPECT_EQ(engineErrorOf([&] { (void)PrintProof::load(assets.path()); }), profileMessage);  // not cached

    writeFile(PrintProof::tableURL(profilePath), testing::proofTableBytes(profile, 2, pointEntry));
    const PrintProof first = PrintProof::load(assets.path());
    std::filesystem::remove_all(assets.path() / "color");
    EXPECT_EQ(PrintProof::load(assets.path()), first);
    EXPECT_TRUE(ProofCache::shared().proof(profilePath.string()));
}

TEST(PrintProof, TheShippedTablesBelongToTheShippedProfile)
{
    const PrintProof proof = PrintProof::load(testing::assetsFolder());
    ASSERT_GE(proof.grid(), 33);
    const auto white = proof.printable({1, 1, 1});
    const auto black = proof.printable({0, 0, 0});
    const auto green = proof.printable({0, 1, 0});
    for (std::size_t n = 0; n < 3; ++n) {
        EXPECT_GT(white[n], 0.98) << n;  // paper white shows as white
        EXPECT_LT(black[n], 0.2) << n;   // the press's black is dark, if not black
    }
    EXPECT_LT(green[1], 0.9);  // a screen green is beyond the press
    EXPECT_GT(green[0] + green[2], 0.1);

    // Grid points read their entries exactly.
    const auto last = static_cast<double>(proof.grid() - 1);
    for (const std::array<std::int64_t, 3> point : {std::array<std::int64_t, 3>{0, 0, 0}, {1, 2, 3}, {7, 0, 31},
                                                     {proof.grid() - 1, 5, proof.grid() - 2}}) {
        const auto k = static_cast<std::size_t>((point[0] * proof.grid() + point[1]) * proof.grid() + point[2]);
        const auto result = proof.printable({point[0] / last, point[1] / last, point[2] / last});
        for (std::size_t n = 0; n < 3; ++n)
            EXPECT_EQ(result[n], proof.table()[3 * k + n] / 65535.0) << point[0] << " " << point[1] << " " << point[2];
    }

    // The CMYK table beside it names the same profile and has four channels.
    const auto profile = PrintProof::profilePath(testing::assetsFolder());
    auto cmyk = profile;
    cmyk.replace_extension("srgb-cmyk.lut");
    const std::string table = testing::readText(cmyk);
    ASSERT_GE(table.size(), 48u);
    EXPECT_EQ(table.substr(0, 8), std::string("RUDOD1\0\0", 8));
    EXPECT_EQ(table.substr(12, 4), std::string("\x04\0\0\0", 4));
    EXPECT_EQ(table.substr(16, 32), testing::readText(PrintProof::tableURL(profile)).substr(16, 32));
    const auto grid = static_cast<std::size_t>(static_cast<unsigned char>(table[8]));
    EXPECT_EQ(table.size(), 48 + grid * grid * grid * 8);

    // The profile describes itself as the press condition the system names.
    EXPECT_NE(testing::readText(profile).find("ISO Coated v2 (ECI)"), std::string::npos);
}

}  // namespace
}  // namespace rirazovar
