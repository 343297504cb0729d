#include "app/design/background_picker.h"

#include <QColor>
#include <array>
#include <utility>

#include "app/base/localized.h"

namespace rirazovar {

QString BackgroundPicker::groundName(std::string_view ground)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 11> names{{
        {"ivory", "Warm ivory"},
        {"white", "Gallery white"},
        {"midnight", "Midnight"},
        {"christmas-green", "Christmas green"},
        {"soft-pink", "Soft pink"},
        {"sea-blue", "Sea blue"},
        {"sand", "Sand"},
        {"butter", "Butter"},
        {"soft-black", "Soft black"},
        {"light-grey", "Light grey"},
        {"photos", "From your photos"},
    }};
    for (const auto& [id, name] : names)
        if (id == ground)
            return ui::localized(name);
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
