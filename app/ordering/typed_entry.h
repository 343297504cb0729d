#pragma once
// The order form's rule for what the buyer types: an entry counts without the spaces and tabs at its
// ends; line breaks and everything inside stay.
#include <QString>

namespace rirazovar {

[[nodiscard]] QString trimmedEntry(const QString& text);

}  // namespace rirazovar
