#include "engine/core/unicode_text.h"

#include <stdexcept>

#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include "engine/core/utf8.h"

namespace rirazovar::UnicodeText {

namespace {

const icu::Normalizer2& nfcNormalizer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr)
        throw std::runtime_error("Unicode normalisation data are missing");
    return *normalizer;
}

const icu::Normalizer2& nfkdNormalizer()
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFKDInstance(status);
    if (U_FAILURE(status) || normalizer == nullptr)
        throw std::runtime_error("Unicode normalisation data are missing");
    return *normalizer;
}

icu::UnicodeString unicodeOf(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string utf8Of(const icu::UnicodeString& text)
{
    std::string result;
    text.toUTF8String(result);
    return result;
}

std::string normalized(std::string_view text, const icu::Normalizer2& normalizer)
{
    if (UTF8::isASCII(text))
        return std::string(text);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString result = normalizer.normalize(unicodeOf(text), status);
    if (U_FAILURE(status))
        return std::string(text);
    return utf8Of(result);
}

const icu::Locale& posixLocale()
{
    static const icu::Locale locale("en_US_POSIX");
    return locale;
}

}  // namespace

std::string nfc(std::string_view text) { return normalized(text, nfcNormalizer()); }

std::string nfkd(std::string_view text) { return normalized(text, nfkdNormalizer()); }

std::string uppercased(std::string_view text)
{
    icu::UnicodeString unicode = unicodeOf(text);
    return utf8Of(unicode.toUpper(posixLocale()));
}

std::string lowercased(std::string_view text)
{
    icu::UnicodeString unicode = unicodeOf(text);
    return utf8Of(unicode.toLower(posixLocale()));
}

bool canonicallyEqual(std::string_view a, std::string_view b)
{
    if (a == b)
        return true;
    // Two different ASCII texts are their own normal forms; only non-ASCII text can be spelled another
    // way (even an ASCII letter has non-ASCII equivalents, such as the Kelvin sign for K).
    if (UTF8::isASCII(a) && UTF8::isASCII(b))
        return false;
    return nfc(a) == nfc(b);
}

}  // namespace rirazovar::UnicodeText
