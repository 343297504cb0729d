#include "engine/core/utf8.h"

#include <cstdint>
#include <cstring>

namespace rirazovar::UTF8 {

namespace {

// The bounds of the second byte depend on the lead byte (no overlong forms, no surrogates, nothing
// above U+10FFFF); every later continuation byte is 0x80..0xBF.
struct Lead {
    int length;
    std::uint8_t low, high;
};

Lead leadOf(std::uint8_t b)
{
    if (b >= 0xC2 && b <= 0xDF) return {2, 0x80, 0xBF};
    if (b == 0xE0) return {3, 0xA0, 0xBF};
    if (b >= 0xE1 && b <= 0xEC) return {3, 0x80, 0xBF};
    if (b == 0xED) return {3, 0x80, 0x9F};
    if (b >= 0xEE && b <= 0xEF) return {3, 0x80, 0xBF};
    if (b == 0xF0) return {4, 0x90, 0xBF};
    if (b >= 0xF1 && b <= 0xF3) return {4, 0x80, 0xBF};
    if (b == 0xF4) return {4, 0x80, 0x8F};
    return {0, 0, 0};
}

// Decodes the sequence at index into scalar and moves index past it; false for an ill-formed sequence,
// with index moved past its maximal subpart.
bool decodeSequence(std::string_view bytes, std::size_t& index, char32_t& scalar)
{
    const auto at = [&](std::size_t i) { return static_cast<std::uint8_t>(bytes[i]); };
    const std::uint8_t first = at(index);
    if (first < 0x80) {
        ++index;
        scalar = first;
        return true;
    }
    const Lead lead = leadOf(first);
    if (lead.length == 0) {
        ++index;
        return false;
    }
    scalar = first & (0xFF >> (lead.length + 1));
    std::size_t i = index + 1;
    for (int k = 1; k < lead.length; ++k, ++i) {
        const std::uint8_t low = k == 1 ? lead.low : 0x80;
        const std::uint8_t high = k == 1 ? lead.high : 0xBF;
        if (i >= bytes.size() || at(i) < low || at(i) > high) {
            index = i;  // the maximal subpart ends before the offending byte
            return false;
        }
        scalar = (scalar << 6) | (at(i) & 0x3F);
    }
    index = i;
    return true;
}

}  // namespace

char32_t decode(std::string_view bytes, std::size_t& index)
{
    char32_t scalar = 0;
    return decodeSequence(bytes, index, scalar) ? scalar : replacement;
}

bool isASCII(std::string_view bytes)
{
    // Eight bytes at a time: the high bit of any byte marks non-ASCII.
    std::size_t i = 0;
    for (; i + 8 <= bytes.size(); i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes.data() + i, 8);
        if (word & 0x8080808080808080ULL)
            return false;
    }
    for (; i < bytes.size(); ++i)
        if (static_cast<std::uint8_t>(bytes[i]) >= 0x80)
            return false;
    return true;
}

void appendScalar(char32_t c, std::string& output)
{
    if (c < 0x80) {
        output += static_cast<char>(c);
    } else if (c < 0x800) {
        output += static_cast<char>(0xC0 | (c >> 6));
        output += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        output += static_cast<char>(0xE0 | (c >> 12));
        output += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        output += static_cast<char>(0xF0 | (c >> 18));
        output += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        output += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        output += static_cast<char>(0x80 | (c & 0x3F));
    }
}

void appendRepaired(std::string_view bytes, std::string& output)
{
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Copy well-formed runs whole; decode only where a sequence is broken.
        const std::size_t start = i;
        while (i < bytes.size()) {
            const auto b = static_cast<std::uint8_t>(bytes[i]);
            if (b < 0x80) {
                ++i;
                continue;
            }
            std::size_t next = i;
            char32_t scalar = 0;
            if (!decodeSequence(bytes, next, scalar))
                break;
            i = next;
        }
        output.append(bytes.data() + start, i - start);
        if (i < bytes.size()) {
            char32_t scalar = 0;
            (void)decodeSequence(bytes, i, scalar);
            output += "\xEF\xBF\xBD";
        }
    }
}

std::string asciiLowercased(std::string_view bytes)
{
    std::string lower(bytes);
    for (char& c : lower) {
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return lower;
}

}  // namespace rirazovar::UTF8
