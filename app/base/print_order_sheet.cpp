#include "app/base/print_order_sheet.h"

#include <array>
#include <utility>

#include "app/base/localized.h"

namespace rirazovar {

QString PrintOrderSheet::frameName(const QString& frame)
{
    static constexpr std::array<std::pair<const char*, const char*>, 4> names{{
        {"none", "No frame"},
        {"black", "Black"},
        {"white", "White"},
        {"oak", "Natural wood look"},
    }};
    for (const auto& [id, name] : names)
        if (frame == QLatin1String(id))
            return ui::localized(name);
    return frame;
}

}  // namespace rirazovar
