#include "app/design/text_style_picker.h"

#include <array>
#include <utility>

#include "app/base/localized.h"

namespace rirazovar {

QString TextStylePicker::styleName(std::string_view style)
{
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> names{{
        {"modern", "Modern"},
        {"classic", "Classic"},
        {"quiet", "Quiet"},
        {"festive", "Festive"},
        {"light", "Light"},
        {"editorial", "Editorial"},
    }};
    for (const auto& [id, name] : names)
        if (id == style)
            return ui::localized(name);
    QString text = QString::fromUtf8(style.data(), static_cast<qsizetype>(style.size())).toLower();
    bool wordStart = true;
    for (QChar& c : text) {
        const bool separator = c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
        if (wordStart && !separator)
            c = c.toUpper();
        wordStart = separator;
    }
    return text;
}

}  // namespace rirazovar
