// Comes with "Maker pages: the look, the lettering and the caption": the names of grounds and lettering
// styles and the colour wheel, which the maker's pages share with the studio's design controls. The
// maker pages' own definitions replace this file.
#include <QColor>

#include "app/base/capitalized_words.h"
#include "app/base/localized.h"
#include "app/design/background_picker.h"
#include "app/design/text_style_picker.h"

namespace rirazovar {

QString BackgroundPicker::groundName(QStringView id)
{
    static const std::pair<const char*, const char*> names[] = {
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
    };
    for (const auto& [key, name] : names)
        if (id == QLatin1String(key))
            return ui::localized(name);
    return ui::localized("Own colour");
}

const QConicalGradient& BackgroundPicker::colourWheel()
{
    static const QConicalGradient wheel = [] {
        // Qt's conical gradient turns counter-clockwise from three o'clock; the hues run clockwise.
        QConicalGradient gradient(QPointF(0.5, 0.5), 0);
        gradient.setCoordinateMode(QGradient::ObjectMode);
        constexpr double hues[] = {0, 0.1, 0.18, 0.33, 0.5, 0.62, 0.78, 0.9, 1.0};
        constexpr int count = static_cast<int>(std::size(hues));
        for (int i = 0; i < count; ++i)
            gradient.setColorAt(1.0 - static_cast<double>(i) / (count - 1), QColor::fromHsvF(static_cast<float>(hues[i]), 0.42f, 0.93f));
        return gradient;
    }();
    return wheel;
}

QString TextStylePicker::styleName(QStringView id)
{
    static const std::pair<const char*, const char*> names[] = {
        {"modern", "Modern"}, {"classic", "Classic"}, {"quiet", "Quiet"},
        {"festive", "Festive"}, {"light", "Light"},   {"editorial", "Editorial"},
    };
    for (const auto& [key, name] : names)
        if (id == QLatin1String(key))
            return ui::localized(name);
    return capitalizedWords(id);
}

}  // namespace rirazovar
