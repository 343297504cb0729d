#include "app/look/colour_hex.h"

#include "engine/composition/poster_colours.h"

namespace rirazovar {

std::optional<QString> hexOf(const QColor& colour)
{
    if (!colour.isValid())
        return std::nullopt;
    // Every colour Qt holds (HSV, CMYK, grey included) converts to sRGB; extended RGB keeps channels
    // beyond 0…1, which the channel rule holds in.
    const QColor rgb = colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
    return QString::fromStdString("#" + PosterColours::hexByte(rgb.redF()) + PosterColours::hexByte(rgb.greenF()) +
                                  PosterColours::hexByte(rgb.blueF()));
}

}  // namespace rirazovar
