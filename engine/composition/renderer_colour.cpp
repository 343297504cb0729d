#include "engine/composition/renderer_colour.h"

#include <charconv>
#include <optional>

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

// The 32-bit value of a colour text; none when it does not read.
std::optional<std::uint32_t> colourValue(std::string_view hex)
{
    const std::string_view digits = afterFirstCharacter(hex);
    if (digits.empty())
        return std::nullopt;
    // Unsigned base 16 takes no sign and no prefix; more than 32 bits is out of range.
    std::uint32_t value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
    if (error != std::errc() || end != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

}  // namespace

std::array<std::uint8_t, 3> rgb(std::string_view hex)
{
    const std::uint32_t value = colourValue(hex).value_or(0);
    return {static_cast<std::uint8_t>(value >> 16 & 255), static_cast<std::uint8_t>(value >> 8 & 255),
            static_cast<std::uint8_t>(value & 255)};
}

}  // namespace rirazovar::Renderer
