#pragma once
// SHA-256 digests as 64 lower-case hexadecimal digits, the form every stored or sent hash takes.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rirazovar {

// The digest of exactly these bytes.
[[nodiscard]] std::string sha256Hex(std::span<const std::uint8_t> bytes);
// The digest of the text's UTF-8 bytes, without terminator.
[[nodiscard]] std::string sha256Hex(std::string_view text);

}  // namespace rirazovar
