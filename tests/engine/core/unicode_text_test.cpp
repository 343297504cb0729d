#include <gtest/gtest.h>

#include "engine/core/unicode_text.h"

namespace rirazovar {
namespace {

TEST(UnicodeText, CompatibilityDecomposition)
{
    const struct {
        const char* text;
        const char* decomposed;
    } cases[] = {
        {"Caf\u00e9", "Cafe\u0301"}, {"\ufb01", "fi"}, {"\u2460", "1"}, {"x\u00b2", "x2"}, {"plain", "plain"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeText::nfkd(c.text), c.decomposed) << c.text;
}

TEST(UnicodeText, CaseMappingIgnoresTheUsersLanguage)
{
    const struct {
        const char* text;
        const char* upper;
        const char* lower;
    } cases[] = {
        {"Mum", "MUM", "mum"},
        {"Stra\u00dfe", "STRASSE", "stra\u00dfe"},
        {"istanbul", "ISTANBUL", "istanbul"},  // no dotted capital I as in Turkish
        {"\u00c9LO\u00cfSE", "\u00c9LO\u00cfSE", "\u00e9lo\u00efse"},
        {"40 \u2665", "40 \u2665", "40 \u2665"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeText::uppercased(c.text), c.upper) << c.text;
        EXPECT_EQ(UnicodeText::lowercased(c.text), c.lower) << c.text;
    }
}

TEST(UnicodeTextLeadingCharacters, CountsUserPerceivedCharacters)
{
    const struct {
        const char* text;
        std::size_t count;
        const char* prefix;
    } cases[] = {
        {"2024-06-01T12:34:56", 10, "2024-06-01"},
        {"2024-06-01T12:34:56", 4, "2024"},
        {"2024", 10, "2024"},
        {"", 4, ""},
        {"abc", 0, ""},
        {"e\xCC\x81" "abc", 2, "e\xCC\x81" "a"},            // e + combining acute is one character
        {"abce\xCC\x81x", 4, "abce\xCC\x81"},               // the mark after the last counted byte joins it
        {"\xC3\xA9t\xC3\xA9", 2, "\xC3\xA9t"},                // é as one scalar: two bytes, one character
        {"a\r\nb", 2, "a\r\n"},                              // CR LF is one character
        {"a\rb", 2, "a\r"},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDok", 1, "\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"},  // thumbs up with skin tone
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA" "1", 1, "\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA"},  // one flag
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeText::leadingCharacters(c.text, c.count), c.prefix) << c.text << " / " << c.count;
}

}  // namespace
}  // namespace rirazovar
