#pragma once
// Base64 text of bytes: the standard alphabet (A–Z, a–z, 0–9, "+", "/"), padded with "=" to a multiple
// of four characters, on one line.
#include <cstdint>
#include <span>
#include <string>

namespace rirazovar::Base64 {

[[nodiscard]] std::string encoded(std::span<const std::uint8_t> bytes);

}  // namespace rirazovar::Base64
