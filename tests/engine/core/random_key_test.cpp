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

TEST(RandomHex, GivesTwoLowercaseHexDigitsPerByte)
{
    for (const std::size_t count : {0u, 1u, 3u, 32u}) {
        const std::string text = randomHex(count);
        EXPECT_EQ(text.size(), 2 * count) << count;
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef"), std::string::npos) << text;
    }
}

}  // namespace
}  // namespace rirazovar
