#include "app/studio/studio_views.h"

#include "app/base/localized.h"
#include "app/studio/placeholder.h"

namespace rirazovar {

StudioViews& StudioViews::shared()
{
    static StudioViews views;
    return views;
}

QWidget* viewPlaceholder(const QString& name)
{
    auto* placeholder = new Placeholder(name, ui::localized("This part of the studio is not available yet."));
    placeholder->setObjectName(QStringLiteral("viewPlaceholder"));
    placeholder->setAccessibleName(name);
    return placeholder;
}

}  // namespace rirazovar
