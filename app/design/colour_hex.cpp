#include "app/design/colour_hex.h"

#include "engine/composition/poster_colours.h"

namespace rirazovar {

std::optional<QString> hexOf(const QColor& colour)
{
    if (!colour.isValid())
        return std::nullopt;
    // Extended RGB keeps channels beyond 0…1, which the channel rule holds in.
    const QColor rgb = colour.spec() == QColor::ExtendedRgb ? colour : colour.toRgb();
    const std::string text = "#" + PosterColours::hexByte(rgb.redF()) + PosterColours::hexByte(rgb.greenF()) +
                             PosterColours::hexByte(rgb.blueF());
    return QString::fromStdString(text);
}

}  // namespace rirazovar
