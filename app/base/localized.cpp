#include "app/base/localized.h"

#include "engine/core/localization.h"

namespace rirazovar::ui {

QString localized(std::string_view english) { return QString::fromStdString(rirazovar::localized(english)); }

}  // namespace rirazovar::ui
