#include "engine/composition/occasion_words.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace rirazovar {
namespace {

using OccasionWords::Family;
using Words = std::vector<std::string>;

TEST(OccasionWords, LanguageKeepsTheLeadingLettersOfATableLanguage)
{
    const struct {
        std::optional<std::string_view> localization;
        std::string language;
    } cases[] = {
        {std::nullopt, "en"}, {"DE-at", "de"}, {"pt-BR", "pt"}, {"pt_PT", "pt"}, {"nl", "nl"},
        {"zh-Hans", "en"},    {"", "en"},      {"-fr", "en"},   {"frx", "en"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OccasionWords::language(c.localization), c.language) << c.localization.value_or("(none)");
}

TEST(OccasionWords, SuggestionsAcrossLanguagesSkipWordsAlreadyOffered)
{
    const Words extra{"en", "nl"};
    EXPECT_EQ(OccasionWords::words(Family::mother, "es", extra),
              (Words{"MAM\u00C1", "MAMA", "MUM", "MOM", "MAM"}));
    EXPECT_EQ(OccasionWords::words(Family::grandparent, "fr", extra),
              (Words{"MAMIE", "MAMY", "PAPY", "PAPI", "NANA", "GRAN", "NAN", "POP", "OMA", "OPA"}));
    // An unknown language starts with English; the extra "en" then adds nothing, an unknown code nothing.
    EXPECT_EQ(OccasionWords::words(Family::father, "ja", Words{"en", "xx", "nl"}),
              (Words{"DAD", "PAPA", "PAP"}));
    // Extra codes are taken exactly as given.
    EXPECT_EQ(OccasionWords::words(Family::father, "en", Words{"NL"}), (Words{"DAD", "PAPA"}));
    EXPECT_EQ(OccasionWords::words(Family::grandparent, "pt-BR"),
              (Words{"VOV\u00D3", "VOV\u00D4", "AV\u00D3", "AV\u00D4"}));
}

TEST(OccasionWords, KeepComparesExactly)
{
    const Words dutch{"MAMA", "MAM"};
    EXPECT_EQ(OccasionWords::keep("OMA", dutch), "MAMA");
    EXPECT_EQ(OccasionWords::keep("MAM", dutch), "MAM");
    EXPECT_EQ(OccasionWords::keep("mam", dutch), "MAMA");
    EXPECT_EQ(OccasionWords::keep("OMA", Words{}), "OMA");
}

TEST(OccasionWords, FamilyReadsOnlyItsThreeNames)
{
    EXPECT_EQ(OccasionWords::family("grandparent"), Family::grandparent);
    EXPECT_EQ(OccasionWords::family("Mother"), std::nullopt);
    EXPECT_EQ(OccasionWords::languages().size(), 7U);
}

}  // namespace
}  // namespace rirazovar
