#include "tests/support/app/studio_test_case.h"

#include <optional>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"

namespace rirazovar::testing {

void StudioTestCase::initTestCase()
{
    installStudioPalette();
}

void StudioTestCase::cleanupTestCase()
{
    Appearance::shared().setOverride(std::nullopt);
}

void StudioTestCase::startInEnglishAndLight()
{
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
}

void StudioTestCase::init()
{
    startInEnglishAndLight();
}

}  // namespace rirazovar::testing
