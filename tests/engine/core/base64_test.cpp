#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/base64.h"

namespace rirazovar {
namespace {

std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST(Base64, EncodesTheStandardTestVectorsWithPadding)
{
    const struct {
        const char* text;
        const char* encoded;
    } cases[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Base64::encoded(bytesOf(c.text)), c.encoded) << c.text;
}

TEST(Base64, UsesPlusAndSlashAndNeverBreaksLines)
{
    // 0xFB 0xEF 0xBE reads as the six-bit groups 62, 62, 62, 62; 0xFF 0xFF 0xFF as 63 four times.
    EXPECT_EQ(Base64::encoded(std::vector<std::uint8_t>{0xFB, 0xEF, 0xBE, 0xFF, 0xFF, 0xFF}), "++++////");
    EXPECT_EQ(Base64::encoded(std::vector<std::uint8_t>{0x00, 0x00, 0x00, 0x00}), "AAAAAA==");

    // Long input stays on one line: 300 bytes give exactly 400 characters.
    std::vector<std::uint8_t> bytes(300);
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(i);
    const std::string text = Base64::encoded(bytes);
    EXPECT_EQ(text.size(), 400u);
    EXPECT_EQ(text.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(text.substr(0, 8), "AAECAwQF");  // 00 01 02 03 04 05
}

TEST(Base64, DecodesStrictStandardTextOnly)
{
    const struct {
        const char* text;
        std::optional<std::string> bytes;
    } cases[] = {
        {"", ""},
        {"Zg==", "f"},
        {"Zm8=", "fo"},
        {"Zm9vYmFy", "foobar"},
        {"++++////", "\xFB\xEF\xBE\xFF\xFF\xFF"},
        {"Zg", std::nullopt},          // padding missing
        {"Zg=", std::nullopt},         // not a multiple of four
        {"Z===", std::nullopt},        // one character cannot make a byte
        {"Zg==Zg==", std::nullopt},    // padding before the end
        {"Zm9v\nYmFy", std::nullopt},  // a line break
        {"Zm9 vYmFy", std::nullopt},    // a space
        {"--__", std::nullopt},         // the URL alphabet
        {"====", std::nullopt},
    };
    for (const auto& c : cases) {
        const auto bytes = Base64::decoded(c.text);
        ASSERT_EQ(bytes.has_value(), c.bytes.has_value()) << c.text;
        if (bytes) {
            EXPECT_EQ(*bytes, bytesOf(*c.bytes)) << c.text;
        }
    }

    std::vector<std::uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint8_t>(i);
    EXPECT_EQ(Base64::decoded(Base64::encoded(all)), all);
}

}  // namespace
}  // namespace rirazovar
