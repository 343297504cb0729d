#pragma once
// The application's user texts, from the same catalogue as the engine's (engine/core/localization.h), as
// Qt text. The English text is the key, as in the engine.
#include <QString>
#include <initializer_list>
#include <string_view>

namespace rirazovar::ui {

[[nodiscard]] QString localized(std::string_view english);
// With its placeholders ("%@", "%lld", "%1$@" …) filled by the arguments, as the engine fills them.
[[nodiscard]] QString localized(std::string_view english, std::initializer_list<QString> arguments);

}  // namespace rirazovar::ui
