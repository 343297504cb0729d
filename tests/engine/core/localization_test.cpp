#include <gtest/gtest.h>

#include <span>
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

}  // namespace
}  // namespace rirazovar
