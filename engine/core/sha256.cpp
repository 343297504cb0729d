#include "engine/core/sha256.h"

#include <array>
#include <stdexcept>
#include <vector>

#include <openssl/evp.h>

#include "engine/core/file_contents.h"

namespace rirazovar {

namespace {

// Hashing bytes in memory fails only when the library itself is broken; that is no user's problem to
// read about, so it surfaces as a programming error.
[[noreturn]] void unavailable()
{
    throw std::runtime_error("SHA-256 is not available");
}

std::string hexOf(const unsigned char* digest, unsigned int length)
{
    constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(2 * length);
    for (unsigned int i = 0; i < length; ++i) {
        hex.push_back(digits[digest[i] >> 4]);
        hex.push_back(digits[digest[i] & 0x0F]);
    }
    return hex;
}

std::string digestHex(const void* data, std::size_t size)
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_Digest(data, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 || length != 32)
        unavailable();
    return hexOf(digest.data(), length);
}

}  // namespace

std::string sha256Hex(std::span<const std::uint8_t> bytes) { return digestHex(bytes.data(), bytes.size()); }

std::string sha256Hex(std::string_view text) { return digestHex(text.data(), text.size()); }

struct SHA256Streaming::Hasher {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    ~Hasher() { EVP_MD_CTX_free(context); }
};

SHA256Streaming::SHA256Streaming() : hasher_(std::make_unique<Hasher>())
{
    if (hasher_->context == nullptr || EVP_DigestInit_ex(hasher_->context, EVP_sha256(), nullptr) != 1)
        unavailable();
}

SHA256Streaming::~SHA256Streaming() = default;

void SHA256Streaming::update(std::span<const std::uint8_t> bytes)
{
    if (EVP_DigestUpdate(hasher_->context, bytes.data(), bytes.size()) != 1)
        unavailable();
}

std::string SHA256Streaming::finalHex()
{
    std::array<unsigned char, EVP_MAX_MD_SIZE> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(hasher_->context, digest.data(), &length) != 1 || length != 32)
        unavailable();
    return hexOf(digest.data(), length);
}

FileDigest sha256OfFile(const std::filesystem::path& path)
{
    ReadableFile file(path);
    SHA256Streaming digest;
    FileDigest result;
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    while (const std::size_t count = file.read(buffer)) {
        digest.update(std::span(buffer).first(count));
        result.bytes += static_cast<std::int64_t>(count);
    }
    result.hex = digest.finalHex();
    return result;
}

}  // namespace rirazovar
