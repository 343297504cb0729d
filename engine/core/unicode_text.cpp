#include "engine/core/unicode_text.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <stdexcept>

#include <unicode/brkiter.h>
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>
#include <unicode/utext.h>

#include "engine/core/utf8.h"

namespace rirazovar::UnicodeText {

namespace {

// The normaliser of one form; ICU's data come with the library, so a failure means a broken install.
const icu::Normalizer2& normalizerOf(const icu::Normalizer2* (*instance)(UErrorCode&))
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = instance(status);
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

// True when the first `count` bytes of the text are each one character on their own: ASCII, no CR (which
// joins a following LF), and the byte after them, if any, is ASCII too (a combining mark would join the
// last one).
bool asciiPrefix(std::string_view text, std::size_t count)
{
    const std::size_t end = std::min(text.size(), count + 1);
    for (std::size_t index = 0; index < end; ++index) {
        const auto byte = static_cast<unsigned char>(text[index]);
        if (byte >= 0x80 || (byte == '\r' && index < count))
            return false;
    }
    return true;
}

}  // namespace

namespace {

// A break iterator over the user-perceived characters of a UTF-8 text, reporting byte offsets. The
// UText reads the text in place, so it must outlive the iterator's use.
struct CharacterBreaks {
    std::unique_ptr<UText, decltype(&utext_close)> utext{nullptr, &utext_close};
    std::unique_ptr<icu::BreakIterator> iterator;
};

CharacterBreaks characterBreaks(std::string_view text)
{
    UErrorCode status = U_ZERO_ERROR;
    CharacterBreaks breaks;
    breaks.utext.reset(utext_openUTF8(nullptr, text.data(), static_cast<int64_t>(text.size()), &status));
    breaks.iterator.reset(icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || breaks.iterator == nullptr)
        throw std::runtime_error("Unicode character break data are missing");
    breaks.iterator->setText(breaks.utext.get(), status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode character break data are missing");
    return breaks;
}

}  // namespace

std::string_view leadingCharacters(std::string_view text, std::size_t count)
{
    if (asciiPrefix(text, count))
        return text.substr(0, std::min(count, text.size()));

    const CharacterBreaks breaks = characterBreaks(text);
    std::int32_t end = 0;
    for (std::size_t taken = 0; taken < count; ++taken) {
        const std::int32_t next = breaks.iterator->next();
        if (next == icu::BreakIterator::DONE)
            return text;
        end = next;
    }
    return text.substr(0, static_cast<std::size_t>(end));
}

std::size_t characterCount(std::string_view text)
{
    // ASCII without CR: every byte is a character of its own.
    if (UTF8::isASCII(text) && text.find('\r') == std::string_view::npos)
        return text.size();
    const CharacterBreaks breaks = characterBreaks(text);
    std::size_t count = 0;
    while (breaks.iterator->next() != icu::BreakIterator::DONE)
        ++count;
    return count;
}

std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> pieces;
    const CharacterBreaks breaks = characterBreaks(text);
    std::int32_t start = 0;
    for (std::int32_t end = breaks.iterator->next(); end != icu::BreakIterator::DONE; end = breaks.iterator->next()) {
        pieces.push_back(text.substr(static_cast<std::size_t>(start), static_cast<std::size_t>(end - start)));
        start = end;
    }
    return pieces;
}

std::string nfc(std::string_view text) { return normalized(text, normalizerOf(icu::Normalizer2::getNFCInstance)); }

std::string nfkd(std::string_view text) { return normalized(text, normalizerOf(icu::Normalizer2::getNFKDInstance)); }

std::string uppercased(std::string_view text)
{
    icu::UnicodeString unicode = unicodeOf(text);
    return utf8Of(unicode.toUpper(posixLocale()));
}

std::string lowercased(std::string_view text)
{
    if (UTF8::isASCII(text))
        return UTF8::asciiLowercased(text);
    icu::UnicodeString unicode = unicodeOf(text);
    return utf8Of(unicode.toLower(posixLocale()));
}

std::string caseFolded(std::string_view text)
{
    if (UTF8::isASCII(text))
        return UTF8::asciiLowercased(text);
    icu::UnicodeString unicode = unicodeOf(text);
    return utf8Of(unicode.foldCase(U_FOLD_CASE_DEFAULT));
}

std::string folded(std::string_view text)
{
    if (UTF8::isASCII(text))
        return UTF8::asciiLowercased(text);
    icu::UnicodeString unicode = unicodeOf(text);
    unicode.foldCase(U_FOLD_CASE_DEFAULT);
    UErrorCode status = U_ZERO_ERROR;
    const icu::UnicodeString decomposed = normalizerOf(icu::Normalizer2::getNFDInstance).normalize(unicode, status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode normalisation failed");
    icu::UnicodeString bare;
    for (std::int32_t index = 0; index < decomposed.length();) {
        const UChar32 c = decomposed.char32At(index);
        if (u_charType(c) != U_NON_SPACING_MARK)
            bare.append(c);
        index += U16_LENGTH(c);
    }
    const icu::UnicodeString composed = normalizerOf(icu::Normalizer2::getNFCInstance).normalize(bare, status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode normalisation failed");
    return utf8Of(composed);
}

std::vector<std::string> alphanumericRuns(std::string_view text)
{
    constexpr std::uint32_t alphanumeric = U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK;
    std::vector<std::string> runs;
    std::string run;
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t start = index;
        const char32_t scalar = UTF8::decode(text, index);
        if ((U_GET_GC_MASK(static_cast<UChar32>(scalar)) & alphanumeric) != 0) {
            run.append(text.substr(start, index - start));
        } else if (!run.empty()) {
            runs.push_back(std::move(run));
            run.clear();
        }
    }
    if (!run.empty())
        runs.push_back(std::move(run));
    return runs;
}

namespace {

// The scalars of a text for which `keep` holds, each as it was spelled.
template <typename Keep>
std::string scalarsWhere(std::string_view text, Keep keep)
{
    std::string kept;
    kept.reserve(text.size());
    for (std::size_t index = 0; index < text.size();) {
        const std::size_t start = index;
        const char32_t scalar = UTF8::decode(text, index);
        if (keep(static_cast<UChar32>(scalar)))
            kept.append(text.substr(start, index - start));
    }
    return kept;
}

}  // namespace

std::string withoutWhiteSpace(std::string_view text)
{
    return scalarsWhere(text, [](UChar32 c) { return u_hasBinaryProperty(c, UCHAR_WHITE_SPACE) == 0; });
}

std::string numericCharacters(std::string_view text)
{
    return scalarsWhere(text, [](UChar32 c) { return u_getIntPropertyValue(c, UCHAR_NUMERIC_TYPE) != U_NT_NONE; });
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

struct NaturalOrder::Collation {
    std::unique_ptr<icu::Collator> collator;
};

namespace {

std::unique_ptr<icu::Collator> naturalCollator(const icu::Locale& requested)
{
    // en_US_POSIX is what ICU makes of the "C" locale; its collation is byte order, which puts "Z"
    // before "a". Someone without a language setting still expects names in dictionary order.
    const icu::Locale locale =
        std::string_view(requested.getName()) == "en_US_POSIX" ? icu::Locale::getRoot() : requested;
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(icu::Collator::createInstance(locale, status));
    if (U_FAILURE(status) || collator == nullptr)
        throw std::runtime_error("Unicode collation data are missing");
    collator->setAttribute(UCOL_NUMERIC_COLLATION, UCOL_ON, status);
    if (U_FAILURE(status))
        throw std::runtime_error("Unicode collation data are missing");
    return collator;
}

}  // namespace

NaturalOrder::NaturalOrder()
    : collation_(std::make_shared<const Collation>(Collation{naturalCollator(icu::Locale::getDefault())}))
{
}

NaturalOrder::NaturalOrder(std::string_view locale)
    : collation_(std::make_shared<const Collation>(Collation{naturalCollator(icu::Locale(std::string(locale).c_str()))}))
{
}

int NaturalOrder::compare(std::string_view a, std::string_view b) const
{
    UErrorCode status = U_ZERO_ERROR;
    const UCollationResult result = collation_->collator->compareUTF8(
        icu::StringPiece(a.data(), static_cast<int32_t>(a.size())),
        icu::StringPiece(b.data(), static_cast<int32_t>(b.size())), status);
    if (U_FAILURE(status))
        return a.compare(b);
    return result == UCOL_LESS ? -1 : result == UCOL_GREATER ? 1 : 0;
}

}  // namespace rirazovar::UnicodeText
