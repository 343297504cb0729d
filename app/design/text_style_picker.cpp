#include "app/design/text_style_picker.h"

#include "app/base/localized.h"

namespace rirazovar {

QString TextStylePicker::styleName(std::string_view style)
{
    if (style == "modern")
        return ui::localized("Modern");
    if (style == "classic")
        return ui::localized("Classic");
    if (style == "quiet")
        return ui::localized("Quiet");
    if (style == "festive")
        return ui::localized("Festive");
    if (style == "light")
        return ui::localized("Light");
    if (style == "editorial")
        return ui::localized("Editorial");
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
