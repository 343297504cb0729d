#include "engine/core/sha256.h"

#include <array>
#include <stdexcept>

#include <openssl/evp.h>

namespace rirazovar {

namespace {

std::string digestHex(const void* data, std::size_t size)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    // Hashing a buffer in memory fails only when the library itself is broken; that is no user's
    // problem to read about, so it surfaces as a programming error.
    if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        throw std::runtime_error("SHA-256 is not available");
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

}  // namespace

std::string sha256Hex(std::span<const std::uint8_t> bytes) { return digestHex(bytes.data(), bytes.size()); }

std::string sha256Hex(std::string_view text) { return digestHex(text.data(), text.size()); }

}  // namespace rirazovar
