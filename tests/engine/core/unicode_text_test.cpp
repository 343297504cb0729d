#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

TEST(UnicodeTextFolding, FoldsCaseAndDiacriticsAlikeInEveryLanguage)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Beach", "beach"},
        {"\u00c9mile", "emile"},            // É composed
        {"E\u0301MILE", "emile"},           // E and a combining acute accent
        {"Stra\u00dfe", "strasse"},
        {"ISTANBUL", "istanbul"},           // no dotless i as in Turkish
        {"K\u00f8benhavn", "k\u00f8benhavn"},  // ø is a letter of its own, not o with a mark
        {"\u0395\u039b\u039b\u0391\u0394\u0391", "\u03b5\u03bb\u03bb\u03b1\u03b4\u03b1"},
        {"Cr\u00e8me Br\u00fbl\u00e9e 2019", "creme brulee 2019"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeText::folded(c.text), c.folded) << c.text;
}

TEST(UnicodeTextFolding, CaseFoldingKeepsAccents)
{
    const struct {
        const char* text;
        const char* folded;
    } cases[] = {
        {"Amsterdam", "amsterdam"},
        {"\u00c9mile", "\u00e9mile"},                // É composed stays an accented letter
        {"E\u0301MILE", "e\u0301mile"},              // a combining accent stays as it was spelled
        {"Stra\u00dfe", "strasse"},                  // full folding
        {"ISTANBUL", "istanbul"},                    // no dotless i as in Turkish
        {"\u0130zmir", "i\u0307zmir"},               // capital dotted I keeps its dot as a mark
        {"\u039f\u0394\u039f\u03a3", "\u03bf\u03b4\u03bf\u03c3"},  // final sigma as sigma
        {"\u1e9e", "ss"},                            // capital sharp s
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeText::caseFolded(c.text), c.folded) << c.text;
    EXPECT_EQ(UnicodeText::caseFolded("\u03bf\u03b4\u03bf\u03c2"), UnicodeText::caseFolded("\u039f\u0394\u039f\u03a3"));
}

TEST(UnicodeTextFolding, SplitsAtEverythingButLettersMarksAndNumbers)
{
    const struct {
        const char* text;
        std::vector<std::string> runs;
    } cases[] = {
        {"rock-n-roll 2019!", {"rock", "n", "roll", "2019"}},
        {"  ,;  ", {}},
        {"", {}},
        {"e\u0301t\u00e9", {"e\u0301t\u00e9"}},          // a combining mark stays inside its word
        {"\u2068elder park\u2069", {"elder", "park"}},     // isolates around a place name
        {"\u0661\u0662_x", {"\u0661\u0662", "x"}},       // Arabic-Indic digits are numbers; "_" is punctuation
        {"caf\xff\u00e9", {"caf", "\u00e9"}},              // an ill-formed byte splits like a symbol
        {"\u6771\u4eac\u30bf\u30ef\u30fc", {"\u6771\u4eac\u30bf\u30ef\u30fc"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnicodeText::alphanumericRuns(c.text), c.runs) << c.text;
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

TEST(UnicodeTextCharacterCount, CountsUserPerceivedCharacters)
{
    const struct {
        const char* text;
        std::size_t count;
    } cases[] = {
        {"", 0},
        {"Offline", 7},
        {"e\xCC\x81" "abc", 4},                                        // e + combining acute is one character
        {"\xC3\xA9t\xC3\xA9", 3},                                       // é as one scalar
        {"a\r\nb", 3},                                                   // CR LF is one character
        {"a\rb", 3},
        {"\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBDok", 3},                     // thumbs up with skin tone
        {"\xF0\x9F\x87\xA9\xF0\x9F\x87\xAA\xF0\x9F\x87\xB3\xF0\x9F\x87\xB1", 2},  // two flags
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeText::characterCount(c.text), c.count) << c.text;
        // Taking as many characters as the text has gives the whole text, one fewer does not.
        EXPECT_EQ(UnicodeText::leadingCharacters(c.text, c.count), c.text) << c.text;
        if (c.count > 0) {
            EXPECT_NE(UnicodeText::leadingCharacters(c.text, c.count - 1), c.text) << c.text;
        }
        // The characters one by one: as many, each the next leading character, together the text.
        const auto pieces = UnicodeText::characters(c.text);
        EXPECT_EQ(pieces.size(), c.count) << c.text;
        std::string joined;
        for (const auto piece : pieces) {
            EXPECT_EQ(UnicodeText::leadingCharacters(std::string_view(c.text).substr(joined.size()), 1), piece) << c.text;
            joined += piece;
        }
        EXPECT_EQ(joined, c.text);
    }
}

TEST(UnicodeText, DropsWhiteSpaceAndKeepsNumericCharacters)
{
    const struct {
        const char* text;
        const char* withoutWhiteSpace;
        const char* numeric;
    } cases[] = {
        {"", "", ""},
        {"1 2", "12", "12"},
        {"love you", "loveyou", ""},
        {" a\tb\nc\r\nd ", "abcd", ""},
        {"a\xC2\xA0" "b\xE3\x80\x80" "c\xE2\x80\xA8" "d", "abcd", ""},  // no-break, ideographic, line separator
        {"a\xE2\x80\x8B" "b", "a\xE2\x80\x8B" "b", ""},                  // a zero-width space is no white space
        {"20x4!", "20x4!", "204"},
        {"\xD9\xA3\xEF\xBC\x93", "\xD9\xA3\xEF\xBC\x93", "\xD9\xA3\xEF\xBC\x93"},  // Arabic-Indic 3, fullwidth 3
        {"\xC2\xBD \xE2\x85\xAB", "\xC2\xBD\xE2\x85\xAB", "\xC2\xBD\xE2\x85\xAB"},  // one half, Roman twelve
        {"e\xCC\x81" "7", "e\xCC\x81" "7", "7"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(UnicodeText::withoutWhiteSpace(c.text), c.withoutWhiteSpace) << c.text;
        EXPECT_EQ(UnicodeText::numericCharacters(c.text), c.numeric) << c.text;
    }
}

TEST(UnicodeTextNaturalOrder, SortsNamesAsAFileManagerLists)
{
    // Each list is sorted in that locale's order; "" is the user's own, whatever language the tests
    // run in (these lists sort alike in every Latin-script language).
    const struct {
        const char* locale;
        std::vector<std::string> sorted;
    } cases[] = {
        {"", {"1.jpg", "2.jpg", "10.jpg", "IMG_9.jpg", "IMG_10.jpg", "img_11.jpg"}},
        {"", {"a.jpg", "B.jpg", "c.jpg"}},  // letters, not byte order
        {"", {"photo 2.jpg", "photo 2b.jpg", "photo 12.jpg"}},
        {"en_US_POSIX", {"a.jpg", "B.jpg"}},  // the POSIX locale names no language
        {"de", {"a.jpg", "\xC3\xA4.jpg", "z.jpg"}},  // ä with a in German
        {"sv", {"a.jpg", "z.jpg", "\xC3\xA4.jpg"}},  // and after z in Swedish
    };
    for (const auto& c : cases) {
        const UnicodeText::NaturalOrder order = *c.locale ? UnicodeText::NaturalOrder(c.locale) : UnicodeText::NaturalOrder();
        std::vector<std::string> names(c.sorted.rbegin(), c.sorted.rend());
        std::stable_sort(names.begin(), names.end(), order);
        EXPECT_EQ(names, c.sorted) << c.locale << ": " << c.sorted.front();
    }
}

TEST(UnicodeTextNaturalOrder, TextsItCannotTellApartCompareEqual)
{
    const UnicodeText::NaturalOrder order;
    EXPECT_EQ(order.compare("photo.jpg", "photo.jpg"), 0);
    EXPECT_EQ(order.compare("\xC3\xA9t\xC3\xA9.jpg", "e\xCC\x81te\xCC\x81.jpg"), 0);  // composed and decomposed
    EXPECT_LT(order.compare("2.jpg", "10.jpg"), 0);
    EXPECT_GT(order.compare("10.jpg", "2.jpg"), 0);
}

}  // namespace
}  // namespace rirazovar
