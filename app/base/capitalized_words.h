#pragma once
// Names made from ids that no table names: "retro" → "Retro", "small-caps" → "Small-caps".
#include <QString>
#include <QStringView>

namespace rirazovar {

// Each word's first letter upper-case and every other letter lower-case; words are separated by
// spaces, tabs and line breaks only, so a hyphen does not start one.
[[nodiscard]] QString capitalizedWords(QStringView text);

}  // namespace rirazovar
