#include <set>
#include <string>
#include <string_view>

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

TEST(RandomUUID, IsAVersionFourUUIDInCapitalsThatDoesNotRepeat)
{
    std::set<std::string> seen;
    for (int k = 0; k < 200; ++k) {
        const std::string uuid = randomUUID();
        ASSERT_EQ(uuid.size(), 36u) << uuid;
        for (std::size_t i = 0; i < uuid.size(); ++i) {
            if (i == 8 || i == 13 || i == 18 || i == 23)
                EXPECT_EQ(uuid[i], '-') << uuid;
            else
                EXPECT_NE(std::string_view("0123456789ABCDEF").find(uuid[i]), std::string_view::npos) << uuid;
        }
        EXPECT_EQ(uuid[14], '4') << uuid;
        EXPECT_NE(std::string_view("89AB").find(uuid[19]), std::string_view::npos) << uuid;
        seen.insert(uuid);
    }
    EXPECT_EQ(seen.size(), 200u);
}

TEST(LooksLikeUUID, TakesOnlyTheHyphenatedHexadecimalForm)
{
    const struct {
        const char* text;
        bool uuid;
    } cases[] = {
        {"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0", true},
        {"0f1e2d3c-4b5a-4968-8776-a5b4c3d2e1f0", true},
        {"0F1E2D3C4B5A49688776A5B4C3D2E1F0", false},
        {"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F", false},
        {"0F1E2D3C-4B5A-4968-8776-A5B4C3D2E1F0A", false},
        {"0F1E2D3G-4B5A-4968-8776-A5B4C3D2E1F0", false},
        {"../../../../etc/passwd-aaaaaaaaaaaaa", false},
        {"0F1E2D3C-4B5A-4968-8776/A5B4C3D2E1F0", false},
        {"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(looksLikeUUID(c.text), c.uuid) << c.text;
}

}  // namespace
}  // namespace rirazovar
