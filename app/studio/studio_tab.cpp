#include "app/studio/studio_tab.h"

#include "app/base/localized.h"

namespace rirazovar {

std::optional<StudioTab> StudioTab::fromRawValue(QStringView text)
{
    for (const StudioTab tab : allCases())
        if (text == tab.rawValue())
            return tab;
    return std::nullopt;
}

QString StudioTab::rawValue() const
{
    switch (case_) {
    case Case::mosaic: return QStringLiteral("The mosaic");
    case Case::collection: return QStringLiteral("Photo collection");
    case Case::uploads: return QStringLiteral("Uploads");
    }
    return {};
}

QString StudioTab::title() const
{
    switch (case_) {
    case Case::mosaic: return ui::localized("Vizuvo");
    case Case::collection: return ui::localized("Photos");
    case Case::uploads: return ui::localized("Friends");
    }
    return {};
}

}  // namespace rirazovar
