#include "app/shell/migration.h"

#include "app/base/app_settings.h"

namespace rirazovar {

void migrateEarlierAppData()
{
    const QString flag = QStringLiteral("migratedFromPlenmoor");
    const auto settings = appSettings();
    if (settings->value(flag).toBool())
        return;
    settings->setValue(flag, true);
}

}  // namespace rirazovar
