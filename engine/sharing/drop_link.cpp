#include "engine/sharing/drop_link.h"

#include <unicode/uchar.h>

#include <string>

#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"
#include "engine/core/web_transfer.h"
#include "engine/sharing/drop_format.h"

namespace rirazovar::DropLink {

namespace {

constexpr std::size_t titleCharacters = 80;

// What a regular expression's "\s" matches: tab, line feed, form feed, carriage return and the
// separators (Zs, Zl, Zp).
bool isSpace(char32_t c)
{
    if (c == '\t' || c == '\n' || c == '\f' || c == '\r')
        return true;
    const auto category = u_charType(static_cast<UChar32>(c));
    return category == U_SPACE_SEPARATOR || category == U_LINE_SEPARATOR || category == U_PARAGRAPH_SEPARATOR;
}

// The title with each run of white space made one space, without spaces at its ends, cut to its first
// characters. Absent for a text that is not well-formed UTF-8, which cannot be encoded.
std::optional<std::string> shortTitle(std::string_view title)
{
    std::string collapsed;
    bool inSpace = false;
    for (std::size_t index = 0; index < title.size();) {
        const std::size_t start = index;
        const char32_t c = UTF8::decode(title, index);
        if (c == UTF8::replacement && title.substr(start, index - start) != "\xEF\xBF\xBD")
            return std::nullopt;
        if (isSpace(c)) {
            inSpace = true;
            continue;
        }
        if (inSpace && !collapsed.empty())
            collapsed += ' ';
        inSpace = false;
        collapsed.append(title.substr(start, index - start));
    }
    return std::string(UnicodeText::leadingCharacters(collapsed, titleCharacters));
}

}  // namespace

std::optional<Url> url(const Url& siteBase, std::string_view dropID, std::span<const std::uint8_t> publicKey,
                       std::string_view title)
{
    std::string page;
    try {
        page = serviceAddress(siteBase, "drop/");
    } catch (const TransportError&) {
        return std::nullopt;
    }
    // The title keeps what a query may hold but the fragment's own separators "&", "=", "+" and "#".
    const std::string encodedTitle = percentEncoded(shortTitle(title).value_or(""), "!$'()*,-./:;?@_~");
    // Ids are base64url text, which stays as it is.
    return Url::parse(page + "#d=" + percentEncoded(dropID, "-_") + "&k=" + DropFormat::base64url(publicKey) +
                      "&t=" + encodedTitle);
}

}  // namespace rirazovar::DropLink
