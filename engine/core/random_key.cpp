#include "engine/core/random_key.h"

#include <sys/random.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <span>
#include <system_error>
#include <vector>

namespace rirazovar {

namespace {

void fillRandom(std::span<std::uint8_t> bytes)
{
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t n = ::getrandom(bytes.data() + filled, bytes.size() - filled, 0);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            throw std::system_error(errno, std::generic_category(), "getrandom");
        }
        filled += static_cast<std::size_t>(n);
    }
}

void appendHex(std::uint8_t byte, const char* digits, std::string& text)
{
    text += digits[byte >> 4];
    text += digits[byte & 0x0f];
}

}  // namespace

std::string randomHexKey()
{
    return randomHex(12);
}

std::string randomHex(std::size_t byteCount)
{
    std::vector<std::uint8_t> bytes(byteCount);
    fillRandom(bytes);
    std::string key;
    key.reserve(2 * bytes.size());
    for (const std::uint8_t byte : bytes)
        appendHex(byte, "0123456789abcdef", key);
    return key;
}

std::string randomUUID()
{
    std::array<std::uint8_t, 16> bytes{};
    fillRandom(bytes);
    bytes[6] = static_cast<std::uint8_t>((bytes[6] & 0x0f) | 0x40);  // version 4: random
    bytes[8] = static_cast<std::uint8_t>((bytes[8] & 0x3f) | 0x80);  // the RFC 4122 variant
    std::string text;
    text.reserve(36);
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10)
            text += '-';
        appendHex(bytes[i], "0123456789ABCDEF", text);
    }
    return text;
}

bool looksLikeUUID(std::string_view text)
{
    if (text.size() != 36)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (i == 8 || i == 13 || i == 18 || i == 23) {
            if (c != '-')
                return false;
        } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'))) {
            return false;
        }
    }
    return true;
}

}  // namespace rirazovar
