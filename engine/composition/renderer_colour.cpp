#include "engine/composition/renderer_colour.h"

#include <unicode/uchar.h>

#include "engine/core/utf8.h"

namespace rirazovar::Renderer {

namespace {

// The text after its first user-perceived character: a scalar with the marks that extend it, or a
// carriage return with its line feed.
std::string_view afterFirstCharacter(std::string_view text)
{
    if (text.starts_with("\r\n"))
        return text.substr(2);
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        const std::size_t start = at;
        const char32_t scalar = UTF8::decode(text, at);
        if (!first && !u_hasBinaryProperty(static_cast<UChar32>(scalar), UCHAR_GRAPHEME_EXTEND) && scalar != 0x200D)
            return text.substr(start);
        first = false;
    }
    return {};
}

}  // namespace

std::optional<std::uint32_t> colourValue(std::string_view hex)
{
    const std::string_view digits = afterFirstCharacter(hex);
    if (digits.empty())
        return std::nullopt;
    std::uint64_t value = 0;
    for (const char c : digits) {
        int digit = 0;
        if (c >= '0' && c <= '9')
            digit = c - '0';
        else if (c >= 'a' && c <= 'f')
            digit = c - 'a' + 10;
        else if (c >= 'A' && c <= 'F')
            digit = c - 'A' + 10;
        else
            return std::nullopt;
        value = value * 16 + static_cast<std::uint64_t>(digit);
        if (value > 0xFFFFFFFFu)
            return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

std::array<std::uint8_t, 3> rgb(std::string_view hex)
{
    const std::uint32_t value = colourValue(hex).value_or(0);
    return {static_cast<std::uint8_t>(value >> 16 & 255), static_cast<std::uint8_t>(value >> 8 & 255),
            static_cast<std::uint8_t>(value & 255)};
}

}  // namespace rirazovar::Renderer
