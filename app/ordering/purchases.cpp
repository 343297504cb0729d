#include "app/ordering/purchases.h"

#include "app/base/interface_language.h"

namespace rirazovar::Purchases {

QString languageCode()
{
    const QString code = appLanguageCode().left(2);
    return isAppLanguage(code) ? code : QStringLiteral("en");
}

}  // namespace rirazovar::Purchases
