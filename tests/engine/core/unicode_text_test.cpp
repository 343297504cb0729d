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

}  // namespace
}  // namespace rirazovar
