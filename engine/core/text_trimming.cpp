#include "engine/core/text_trimming.h"

#include <unicode/uchar.h>

#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

bool isStripped(char32_t c)
{
    return (c >= 0x1C && c <= 0x1F) || u_hasBinaryProperty(static_cast<UChar32>(c), UCHAR_WHITE_SPACE);
}

}  // namespace

std::string_view trimmedBy(std::string_view text, bool (*isTrimmed)(char32_t))
{
    // Walk the scalars once, remembering where the kept part begins and ends in bytes.
    std::size_t index = 0, keptBegin = text.size(), keptEnd = 0;
    while (index < text.size()) {
        const std::size_t start = index;
        const char32_t c = UTF8::decode(text, index);
        if (!isTrimmed(c)) {
            if (keptBegin == text.size())
                keptBegin = start;
            keptEnd = index;
        }
    }
    if (keptBegin >= keptEnd)
        return {};
    return text.substr(keptBegin, keptEnd - keptBegin);
}

std::string stripped(std::string_view text) { return std::string(trimmedBy(text, isStripped)); }

bool isSpaceOrLineBreak(char32_t c)
{
    const auto type = u_charType(static_cast<UChar32>(c));
    return type == U_SPACE_SEPARATOR || type == U_LINE_SEPARATOR || type == U_PARAGRAPH_SEPARATOR ||
           (c >= 0x09 && c <= 0x0D) || c == 0x85;
}

bool isSpaceSeparatorOrTab(char32_t c) { return c == U'\t' || u_charType(static_cast<UChar32>(c)) == U_SPACE_SEPARATOR; }

std::string trimmedAndCut(std::string_view text, std::size_t limit)
{
    return std::string(UnicodeText::leadingCharacters(trimmedBy(text, isSpaceOrLineBreak), limit));
}

}  // namespace rirazovar
