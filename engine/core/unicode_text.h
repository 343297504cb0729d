#pragma once
// Unicode operations on UTF-8 texts, through ICU.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rirazovar::UnicodeText {

// Canonical equivalence: equal when the two texts differ at most in composed versus decomposed
// spelling of the same characters (é as one scalar or as e and a combining accent).
[[nodiscard]] bool canonicallyEqual(std::string_view a, std::string_view b);

// The text in normalisation form C.
[[nodiscard]] std::string nfc(std::string_view text);

// The text in normalisation form KD (compatibility decomposition): ligatures split, accents apart.
[[nodiscard]] std::string nfkd(std::string_view text);

// Full case mappings of the fixed locale "en_US_POSIX", the same on every machine whatever the
// user's language ("ß" becomes "SS"; no Turkish dotted I).
[[nodiscard]] std::string uppercased(std::string_view text);
[[nodiscard]] std::string lowercased(std::string_view text);

// Full case folding without a locale, and nothing more: upper case becomes lower case, "ß" becomes "ss",
// final sigma becomes sigma, accents stay ("Émile" folds to "émile"). The form in which names that may
// differ in letter case alone are compared.
[[nodiscard]] std::string caseFolded(std::string_view text);

// Case and diacritic folding without a locale, the form in which searches compare texts: full case
// folding (upper case becomes lower case, "ß" becomes "ss"), then the nonspacing marks of the canonical
// decomposition removed ("Émile" and "EMILE" both fold to "emile"), recomposed.
[[nodiscard]] std::string folded(std::string_view text);

// The runs of letters, marks and numbers (Unicode general categories L, M and N) of a text, in order: the
// text split at every other character, empty pieces dropped ("rock-n-roll 2019!" gives "rock", "n",
// "roll" and "2019").
[[nodiscard]] std::vector<std::string> alphanumericRuns(std::string_view text);

// The text without its white space: spaces, tabs, line breaks and every other character Unicode counts
// as white space (the White_Space property, which takes in no-break and ideographic spaces).
[[nodiscard]] std::string withoutWhiteSpace(std::string_view text);
// The characters of a text that have a numeric value in Unicode, in order: the ASCII digits, the digits of
// other scripts ("٣", "３"), and numerals such as "½" or "Ⅻ" (Numeric_Type other than None).
[[nodiscard]] std::string numericCharacters(std::string_view text);

// The first `count` user-perceived characters (extended grapheme clusters) of a text: "é" spelled as
// e and a combining accent is one character, and so is CR LF. The whole text when it is shorter.
[[nodiscard]] std::string_view leadingCharacters(std::string_view text, std::size_t count);
// The number of user-perceived characters (extended grapheme clusters) of a text, counted as
// leadingCharacters counts them.
[[nodiscard]] std::size_t characterCount(std::string_view text);
// The user-perceived characters of a text, in order, as views into it.
[[nodiscard]] std::vector<std::string_view> characters(std::string_view text);

// Compares texts as a file manager lists names: by the collation of a language, with a run of digits
// compared by its value ("2.jpg" before "10.jpg"). Texts the collation cannot tell apart (composed and
// decomposed accents, "1" and "01") compare equal, so sort stably. Copies share one collator: use an
// order, and its copies, on one thread at a time.
class NaturalOrder {
public:
    // The order of the user's language, ICU's default locale from the environment; the POSIX locale,
    // which names no language, takes the order of no particular language (ICU's root).
    NaturalOrder();
    // The order of a named locale, such as "de" or "sv_SE".
    explicit NaturalOrder(std::string_view locale);

    // Negative, zero or positive as a comes before, with or after b.
    [[nodiscard]] int compare(std::string_view a, std::string_view b) const;
    [[nodiscard]] bool operator()(std::string_view a, std::string_view b) const { return compare(a, b) < 0; }

private:
    struct Collation;
    std::shared_ptr<const Collation> collation_;
};

}  // namespace rirazovar::UnicodeText
