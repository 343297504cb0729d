#pragma once
// The looks a test shows its windows in (English and German, light and dark), and what a person reads in
// a window.
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

namespace rirazovar::testing {

// The interface language and the appearance a window is shown in.
struct Look {
    const char* language;
    bool dark;
};
inline constexpr Look looks[] = {{"en", false}, {"de", false}, {"en", true}, {"de", true}};

// The look in a screenshot's name: "en", "de-dark" …
inline QString lookName(const Look& look)
{
    return QStringLiteral("%1%2").arg(QLatin1String(look.language), look.dark ? QStringLiteral("-dark") : QString());
}

// The texts a user reads in a widget now, top to bottom.
inline QStringList shownTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        if (label->isVisibleTo(&widget) && !label->text().isEmpty())
            texts << label->text();
    return texts;
}

}  // namespace rirazovar::testing
