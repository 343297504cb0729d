#pragma once
// The application's user texts, from the same catalogue as the engine's (engine/core/localization.h), as
// Qt text. The English text is the key, as in the engine.
#include <QString>
#include <cstdint>
#include <initializer_list>
#include <string_view>

namespace rirazovar::ui {

[[nodiscard]] QString localized(std::string_view english);
// With its placeholders ("%@", "%lld", "%1$@" …) filled by the arguments, as the engine's localized.
[[nodiscard]] QString localized(std::string_view english, std::initializer_list<QString> arguments);
// A text with a count, in the form the count takes in the running language, as the engine's
// localizedCount; the count is formatted by the caller among the arguments.
[[nodiscard]] QString localizedCount(std::string_view english, double count, std::initializer_list<QString> arguments);
// A whole number as the running language writes it ("1,234", "1.234"), for those arguments.
[[nodiscard]] QString wholeNumber(std::int64_t value);

}  // namespace rirazovar::ui
