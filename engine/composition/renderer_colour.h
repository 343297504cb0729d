#pragma once
// The bytes a colour text paints with.
#include <array>
#include <cstdint>
#include <string_view>

namespace rirazovar::Renderer {

// The first character is dropped whatever it is; the rest is read as one base-16 number of at most
// 32 bits whose low three bytes are red, green and blue. Unreadable texts paint black.
[[nodiscard]] std::array<std::uint8_t, 3> rgb(std::string_view hex);

}  // namespace rirazovar::Renderer
