#include "engine/imaging/press_table.h"

#include <gtest/gtest.h>

#include "tests/support/engine_errors.h"
#include "tests/support/proof_tables.h"

namespace rirazovar {
namespace {

// Values that name their node and channel.
std::vector<std::uint16_t> entry(std::int64_t r, std::int64_t g, std::int64_t b, std::uint32_t channels)
{
    std::vector<std::uint16_t> values;
    for (std::uint32_t c = 0; c < channels; ++c)
        values.push_back(static_cast<std::uint16_t>(r * 1000 + g * 100 + b * 10 + c));
    return values;
}

TEST(PressTable, ReadsTheValuesInFileOrderForTheChannelsAskedFor)
{
    const auto profile = testing::stubProfile();
    for (const std::uint32_t channels : {3u, 4u}) {
        const auto bytes = testing::lookupTableBytes(
            profile, 3, channels, [&](auto r, auto g, auto b) { return entry(r, g, b, channels); });
        const PressTable table = PressTable::read(profile, bytes, channels);
        EXPECT_EQ(table.grid, 3);
        ASSERT_EQ(table.values.size(), 27u * channels);
        // Blue is the fastest axis, red the slowest; a node's channels lie together.
        EXPECT_EQ(table.values[channels * 1 + 2], 12) << channels;
        EXPECT_EQ(table.values[channels * 9], 1000) << channels;
        EXPECT_EQ(table.values.back(), 2220 + channels - 1) << channels;

        const std::uint32_t other = channels == 3 ? 4 : 3;
        EXPECT_EQ(testing::engineErrorOf([&] { (void)PressTable::read(profile, bytes, other); }),
                  "The required ISO Coated v2 (ECI) CMYK profile is missing or incorrect.")
            << channels;
    }
}

}  // namespace
}  // namespace rirazovar
