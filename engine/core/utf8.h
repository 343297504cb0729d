#pragma once
// UTF-8 decoding with repair: every ill-formed sequence (its maximal subpart, as Unicode recommends)
// becomes U+FFFD, so the result is always well-formed.
#include <cstddef>
#include <string>
#include <string_view>

namespace rirazovar::UTF8 {

inline constexpr char32_t replacement = 0xFFFD;

// Decodes the scalar that starts at bytes[index] and moves index past it. An ill-formed sequence
// yields U+FFFD and moves past its maximal subpart (at least one byte).
[[nodiscard]] char32_t decode(std::string_view bytes, std::size_t& index);

// Appends bytes to output, repairing ill-formed sequences.
void appendRepaired(std::string_view bytes, std::string& output);

void appendScalar(char32_t scalar, std::string& output);

[[nodiscard]] bool isASCII(std::string_view bytes);

// The bytes with "A" to "Z" made "a" to "z"; every other byte, UTF-8 sequences among them, as it is.
[[nodiscard]] std::string asciiLowercased(std::string_view bytes);

}  // namespace rirazovar::UTF8
