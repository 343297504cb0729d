#include "engine/core/stored_name.h"

#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

bool breaksTheLine(char32_t scalar)
{
    return scalar <= 0x1F || (scalar >= 0x7F && scalar <= 0x9F) || scalar == 0x2028 || scalar == 0x2029;
}

bool turnsTextAround(char32_t scalar) { return (scalar >= 0x202A && scalar <= 0x202E) || (scalar >= 0x2066 && scalar <= 0x2069); }

bool isNotShown(char32_t scalar) { return breaksTheLine(scalar) || turnsTextAround(scalar); }

// The text with every scalar the test picks replaced by one space. An ill-formed sequence decodes as
// U+FFFD and is copied as the bytes it was.
template <typename Picked>
std::string withSpaces(std::string_view text, Picked picked)
{
    std::string result;
    result.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t start = index;
        if (picked(UTF8::decode(text, index)))
            result += ' ';
        else
            result.append(text.substr(start, index - start));
    }
    return result;
}

}  // namespace

std::string storedName(std::string_view name) { return withSpaces(name, breaksTheLine); }

std::string shownText(std::string_view text) { return withSpaces(text, isNotShown); }

bool isShownText(std::string_view text)
{
    for (std::size_t index = 0; index < text.size();) {
        // Printable ASCII, nearly every byte of most texts, is never replaced.
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte >= 0x20 && byte < 0x7F) {
            ++index;
            continue;
        }
        if (isNotShown(UTF8::decode(text, index)))
            return false;
    }
    return true;
}

}  // namespace rirazovar
