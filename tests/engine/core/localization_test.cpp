#include <gtest/gtest.h>

#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/localization.h"

namespace rirazovar {
namespace {

// Each test leaves the process without a catalogue, as every other test expects.
class Localization : public ::testing::Test {
protected:
    void TearDown() override { setLocalizationCatalogue({}); }
};

TEST_F(Localization, EnglishTextWithoutACatalogue)
{
    EXPECT_EQ(localized("Choose a supported paper size."), "Choose a supported paper size.");
    EXPECT_EQ(localized(""), "");
}

TEST_F(Localization, CatalogueTranslatesItsKeysOnly)
{
    setLocalizationCatalogue({{"Choose a supported paper size.", "Kies een ondersteund papierformaat."}});
    EXPECT_EQ(localized("Choose a supported paper size."), "Kies een ondersteund papierformaat.");
    EXPECT_EQ(localized("Choose a supported paper size"), "Choose a supported paper size");  // keys are exact

    setLocalizationCatalogue({{"'.", "'»"}});
    EXPECT_EQ(localized("Choose a supported paper size."), "Choose a supported paper size.");  // replaced, not merged
    EXPECT_EQ(localized("'."), "'»");
}

TEST_F(Localization, PlaceholdersTakeTheArgumentsInOrderOrByPosition)
{
    struct Case {
        const char* text;
        std::initializer_list<std::string> arguments;
        const char* expected;
    };
    const Case cases[] = {
        {"Ready: %lld unique photos; %lld errors.", {"58", "2"}, "Ready: 58 unique photos; 2 errors."},
        {"No photos from %@ found.", {"2019"}, "No photos from 2019 found."},
        {"%2$lld of %1$@", {"Anna", "3"}, "3 of Anna"},
        {"%@ and %@", {"a"}, "a and %@"},             // a placeholder without an argument stays
        {"100% sure, %d %@", {"x"}, "100% sure, %d x"},  // other percent signs are plain text
        {"%@", {"%@ %lld"}, "%@ %lld"},                // arguments are not read again
        {"%0$@ %9$lld", {"a"}, "%0$@ %9$lld"},
        {"trailing %", {"a"}, "trailing %"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(localized(c.text, c.arguments), c.expected) << c.text;

    setLocalizationCatalogue({{"%lld of %@", "%2$@: %1$lld"}});
    EXPECT_EQ(localized("%lld of %@", {"3", "Anna"}), "Anna: 3");
    // The same from a list made at run time.
    const std::vector<std::string> arguments{"3", "Anna"};
    EXPECT_EQ(localized("%lld of %@", std::span<const std::string>(arguments)), "Anna: 3");
}

TEST_F(Localization, ACountPicksItsFormByTheLanguagesPluralRules)
{
    const auto catalogue = [](std::string language, LocalizationCatalogue::Forms forms) {
        LocalizationCatalogue result;
        result.language = std::move(language);
        result.plurals.emplace("%lld photos", std::move(forms));
        return result;
    };
    struct Case {
        const char* language;
        double count;
        const char* expected;
    };
    const Case cases[] = {
        {"en", 0, "0 photos"}, {"en", 1, "1 photo"}, {"en", 2, "2 photos"}, {"en", 21, "21 photos"},
        {"en", 1.5, "1.5 photos"},
        // French takes the singular for 0 and 1, and for what lies between.
        {"fr", 0, "0 photo"}, {"fr", 1, "1 photo"}, {"fr", 1.5, "1.5 photo"}, {"fr", 2, "2 photos"},
        // Russian has "few" and "many"; 21 is "one".
        {"ru", 1, "1 фото (one)"}, {"ru", 2, "2 фото (few)"}, {"ru", 5, "5 фото (many)"}, {"ru", 21, "21 фото (one)"},
    };
    for (const auto& c : cases) {
        if (std::string_view(c.language) == "ru")
            installLocalization(catalogue("ru", {{"one", "%lld фото (one)"}, {"few", "%lld фото (few)"},
                                                 {"many", "%lld фото (many)"}, {"other", "%lld фото"}}));
        else
            installLocalization(catalogue(c.language, {{"one", "%lld photo"}, {"other", "%lld photos"}}));
        std::ostringstream count;
        count << c.count;
        EXPECT_EQ(localizedCount("%lld photos", c.count, {count.str()}), c.expected) << c.language << " " << c.count;
    }
}

TEST_F(Localization, ACountWithoutItsFormFallsBackToOtherThenToThePlainText)
{
    LocalizationCatalogue german;
    german.language = "de";
    german.plurals.emplace("%lld photos", LocalizationCatalogue::Forms{{"other", "%lld Fotos"}});
    german.plurals.emplace("%lld tiles", LocalizationCatalogue::Forms{{"one", "%lld Kachel"}});
    german.texts.emplace("%lld people", "%lld Personen");
    installLocalization(german);
    EXPECT_EQ(localizedCount("%lld photos", 1, {"1"}), "1 Fotos");    // no "one": "other"
    EXPECT_EQ(localizedCount("%lld tiles", 2, {"2"}), "2 tiles");     // no "other": the key
    EXPECT_EQ(localizedCount("%lld people", 1, {"1"}), "1 Personen");  // a plain translation
    EXPECT_EQ(localizedCount("%lld cats", 1, {"1"}), "1 cats");        // none: the key

    setLocalizationCatalogue({});
    EXPECT_EQ(localizedCount("%2$@: %1$lld photos", 1, {"1", "Anna"}), "Anna: 1 photos");
}

}  // namespace
}  // namespace rirazovar
