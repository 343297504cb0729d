#pragma once
// Colours and their hex texts where a colour window is involved. A text becomes a colour through the
// look's colorFromHex (number signs at either end dropped, read as a 32-bit hexadecimal number, anything
// else black); a colour becomes "#rrggbb" here.
#include <QColor>
#include <QString>
#include <optional>

namespace rirazovar {

// The colour in sRGB as "#rrggbb", lower case: each channel held in 0…1, times 255, rounded half away
// from zero. None for a colour that has no sRGB form (an invalid one).
[[nodiscard]] std::optional<QString> hexOf(const QColor& colour);

}  // namespace rirazovar
