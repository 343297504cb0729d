#pragma once
// The application's user texts, from the same catalogue as the engine's (engine/core/localization.h), as
// Qt text. The English text is the key, as in the engine.
#include <QString>
#include <string_view>

namespace rirazovar::ui {

[[nodiscard]] QString localized(std::string_view english);

}  // namespace rirazovar::ui
