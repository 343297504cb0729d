#pragma once
// Random keys of the engine: composition keys, job keys, names of new files.
#include <cstddef>
#include <string>

namespace rirazovar {

// 24 lowercase hexadecimal digits of 12 bytes from the operating system's secure random source.
// Throws std::system_error when the source cannot be read.
[[nodiscard]] std::string randomHexKey();

// Two lowercase hexadecimal digits for each of count bytes from the same source. Throws as randomHexKey.
[[nodiscard]] std::string randomHex(std::size_t count);

}  // namespace rirazovar
