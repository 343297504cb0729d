// Comes with "Maker pages: the look, the lettering and the caption".
#include "app/design/caption_names.h"

#include <array>
#include <utility>

#include "app/base/localized.h"
#include "app/session/design_choice.h"

namespace rirazovar {

QString BackgroundPicker::groundName(const QString& id)
{
    static constexpr std::array<std::pair<const char*, const char*>, 11> names{{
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
    for (const auto& [ground, name] : names)
        if (id == QLatin1String(ground))
            return ui::localized(name);
    return ui::localized("Own colour");
}

QString TextStylePicker::styleName(const QString& id)
{
    static constexpr std::array<std::pair<const char*, const char*>, 6> names{{
        {"modern", "Modern"},
        {"classic", "Classic"},
        {"quiet", "Quiet"},
        {"festive", "Festive"},
        {"light", "Light"},
        {"editorial", "Editorial"},
    }};
    for (const auto& [style, name] : names)
        if (id == QLatin1String(style))
            return ui::localized(name);
    // Each word a capital and small letters; words are parted by spaces, tabs and line breaks only.
    QString capitalised = id;
    bool wordStart = true;
    for (QChar& character : capitalised) {
        const bool separator = character == u' ' || character == u'\t' || character == u'\n' || character == u'\r';
        if (!separator)
            character = wordStart ? character.toUpper() : character.toLower();
        wordStart = separator;
    }
    return capitalised;
}

QString DesignChoice::caption(const PosterDesign& design, bool orientation)
{
    QStringList parts;
    if (orientation)
        parts << (design.orientation == "portrait" ? ui::localized("Portrait") : ui::localized("Landscape"));
    parts << BackgroundPicker::groundName(QString::fromStdString(design.ground));
    parts << TextStylePicker::styleName(QString::fromStdString(design.textStyle));
    if (!design.shapeBehind)
        parts << ui::localized("without the shape");
    return parts.join(QStringLiteral(" · "));
}

}  // namespace rirazovar
