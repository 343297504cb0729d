#include <set>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/random_key.h"

namespace rirazovar {
namespace {

TEST(RandomHexKey, GivesTwentyFourLowercaseHexDigitsThatDoNotRepeat)
{
    std::set<std::string> seen;
    for (int k = 0; k < 200; ++k) {
        const std::string key = randomHexKey();
        EXPECT_EQ(key.size(), 24u) << key;
        EXPECT_EQ(key.find_first_not_of("0123456789abcdef"), std::string::npos) << key;
        seen.insert(key);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(RandomHex, GivesTwoDigitsPerByte)
{
    EXPECT_EQ(randomHex(0), "");
    for (const std::size_t count : {1u, 16u, 100u}) {
        const std::string digits = randomHex(count);
        EXPECT_EQ(digits.size(), 2 * count) << count;
        EXPECT_EQ(digits.find_first_not_of("0123456789abcdef"), std::string::npos) << digits;
    }
    EXPECT_NE(randomHex(16), randomHex(16));
}

}  // namespace
}  // namespace rirazovar
