#pragma once
// The bytes a colour text paints with.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

namespace rirazovar::Renderer {

// The first character is dropped whatever it is; the rest is read as one base-16 number of at most
// 32 bits whose low three bytes are red, green and blue. Unreadable texts paint black.
[[nodiscard]] std::array<std::uint8_t, 3> rgb(std::string_view hex);

// The 32-bit value of a colour text as rgb reads it; none when it does not read.
[[nodiscard]] std::optional<std::uint32_t> colourValue(std::string_view hex);

}  // namespace rirazovar::Renderer
