#pragma once
// Colour texts as the studio writes them, wherever a colour window is involved: "#" and six lowercase
// hexadecimal digits of an sRGB colour. The other direction is colorFromHex (studio_palette.h): number
// signs at either end dropped, read as a 32-bit hexadecimal number, anything else black.
#include <QColor>
#include <QString>
#include <optional>

namespace rirazovar {

// The colour's text: each sRGB channel held in 0…1, times 255, rounded half away from zero, as two
// lowercase digits (orange 1, 0.5, 0 gives "#ff8000"). None for an invalid colour.
[[nodiscard]] std::optional<QString> hexOf(const QColor& colour);

}  // namespace rirazovar
