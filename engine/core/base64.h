#pragma once
// Base64 text of bytes: the standard alphabet (A–Z, a–z, 0–9, "+", "/"), padded with "=" to a multiple
// of four characters, on one line.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace rirazovar::Base64 {

[[nodiscard]] std::string encoded(std::span<const std::uint8_t> bytes);

// The bytes of strict standard Base64: a multiple of four characters of the alphabet, with "=" only as
// the padding of the last group; no white space or other character. Absent for any other text.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decoded(std::string_view text);

}  // namespace rirazovar::Base64
