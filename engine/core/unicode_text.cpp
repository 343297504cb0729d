#include "engine/core/unicode_text.h"

#include <stdexcept>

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

}  // namespace

std::string nfc(std::string_view text)
{
    if (UTF8::isASCII(text))
        return std::string(text);
    const icu::Normalizer2& normalizer = nfcNormalizer();
    UErrorCode status = U_ZERO_ERROR;
    const auto unicode = icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
    const icu::UnicodeString normalized = normalizer.normalize(unicode, status);
    if (U_FAILURE(status))
        return std::string(text);
    std::string result;
    normalized.toUTF8String(result);
    return result;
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
