#pragma once
// Random keys of the engine: composition keys, job keys, names of new files, request keys.
#include <cstddef>
#include <string>
#include <string_view>

namespace rirazovar {

// 24 lowercase hexadecimal digits of 12 bytes from the operating system's secure random source.
// Throws std::system_error when the source cannot be read.
[[nodiscard]] std::string randomHexKey();

// 2 × byteCount lowercase hexadecimal digits, two per byte drawn from the same source (a PDF
// document's identifier takes 16). Throws std::system_error when the source cannot be read.
[[nodiscard]] std::string randomHex(std::size_t byteCount);

// A random (version 4) UUID in its 36-character text with capital hexadecimal digits, as
// "1B4E28BA-2FA1-41D2-883F-0016D3CCA427", from the same source; throws as randomHexKey() does.
[[nodiscard]] std::string randomUUID();

// True for the text form of a UUID, 8-4-4-4-12 hexadecimal digits of either case: only such an id
// from outside may name a file.
[[nodiscard]] bool looksLikeUUID(std::string_view text);

}  // namespace rirazovar
