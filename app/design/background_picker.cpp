#include "app/design/background_picker.h"

#include <QColor>

#include "app/base/localized.h"

namespace rirazovar {

QString BackgroundPicker::groundName(std::string_view ground)
{
    if (ground == "ivory")
        return ui::localized("Warm ivory");
    if (ground == "white")
        return ui::localized("Gallery white");
    if (ground == "midnight")
        return ui::localized("Midnight");
    if (ground == "christmas-green")
        return ui::localized("Christmas green");
    if (ground == "soft-pink")
        return ui::localized("Soft pink");
    if (ground == "sea-blue")
        return ui::localized("Sea blue");
    if (ground == "sand")
        return ui::localized("Sand");
    if (ground == "butter")
        return ui::localized("Butter");
    if (ground == "soft-black")
        return ui::localized("Soft black");
    if (ground == "light-grey")
        return ui::localized("Light grey");
    if (ground == "photos")
        return ui::localized("From your photos");
    return ui::localized("Own colour");
}

const QConicalGradient& BackgroundPicker::colourWheel()
{
    static const QConicalGradient wheel = [] {
        // Qt's conical gradient runs counter-clockwise from the right; the wheel runs clockwise, so each
        // hue sits at the far end of the circle.
        QConicalGradient gradient(0.5, 0.5, 0);
        gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
        for (const double hue : {0.0, 0.1, 0.18, 0.33, 0.5, 0.62, 0.78, 0.9, 1.0})
            gradient.setColorAt(1.0 - hue, QColor::fromHsvF(static_cast<float>(hue < 1 ? hue : 0), 0.42F, 0.93F));
        return gradient;
    }();
    return wheel;
}

}  // namespace rirazovar
