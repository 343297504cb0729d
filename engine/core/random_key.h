#pragma once
// Random keys of the engine: composition keys, job keys, names of new files.
#include <string>

namespace rirazovar {

// 24 lowercase hexadecimal digits of 12 bytes from the operating system's secure random source.
// Throws std::system_error when the source cannot be read.
[[nodiscard]] std::string randomHexKey();

}  // namespace rirazovar
