#include <gtest/gtest.h>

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

}  // namespace
}  // namespace rirazovar
