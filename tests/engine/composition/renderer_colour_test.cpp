#include "engine/composition/renderer_colour.h"

#include <gtest/gtest.h>

#include <string>

namespace rirazovar {
namespace {

TEST(RendererRgb, ReadsTheLowThreeBytesOfOneHexNumber)
{
    const struct { std::string text; std::array<std::uint8_t, 3> rgb; } cases[] = {
        {"#ff8000", {255, 128, 0}},
        {"#FF8000", {255, 128, 0}},
        {"#fff", {0, 15, 255}},                // three digits are not expanded
        {"#1234567", {35, 69, 103}},           // the low 24 bits
        {"#ffffffff", {255, 255, 255}},        // 32 bits still read
        {"#100000000", {0, 0, 0}},             // beyond 32 bits
        {"ff8000", {15, 128, 0}},              // the first character is dropped whatever it is
        {"", {0, 0, 0}},
        {"#", {0, 0, 0}},
        {"#12 456", {0, 0, 0}},
        {"#+12345", {0, 0, 0}},
        {"#-0", {0, 0, 0}},
        {"#0x12", {0, 0, 0}},
        {"#ff80g0", {0, 0, 0}},
        {"\xC3\xA9" "ff8000", {255, 128, 0}},  // a first character of two bytes
        {"e\xCC\x81" "ff8000", {255, 128, 0}}, // a letter with its combining accent is one character
        {"#\xCC\x81" "ff8000", {255, 128, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Renderer::rgb(c.text), c.rgb) << c.text;
}

}  // namespace
}  // namespace rirazovar
