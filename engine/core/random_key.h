#pragma once
// Random keys of the engine: composition keys, job keys, names of new files.
#include <string>
#include <string_view>

namespace rirazovar {

// 24 lowercase hexadecimal digits of 12 bytes from the operating system's secure random source.
// Throws std::system_error when the source cannot be read.
[[nodiscard]] std::string randomHexKey();

// A random (version 4) UUID in its upper-case text form with hyphens, 36 characters: names of
// temporary files beside the files they become. Throws std::system_error as randomHexKey does.
[[nodiscard]] std::string newUUID();

// True for the text form of a UUID, 8-4-4-4-12 hexadecimal digits of either case: only such an id
// from outside may name a file.
[[nodiscard]] bool looksLikeUUID(std::string_view text);

}  // namespace rirazovar
