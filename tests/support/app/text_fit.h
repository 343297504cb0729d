#pragma once
// Texts a person cannot read whole in a window: a word or a line drawn wider or taller than the room it
// is given, so that its widget, the rectangle it was drawn into, or a widget around it cuts it off. A text
// that wraps, or is shortened with an ellipsis, fits; so does a text a scroll area can bring into view.
//
//     const QStringList cut = testing::cutTexts(window);
//     QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
//
// Every widget shown in the window is painted once more, alone, into a device that only notes where its
// texts go: labels, buttons, the desktop style's controls and the texts the application paints itself
// alike. Texts drawn as outlines are the studio labels', which are measured from their lines instead.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace rirazovar::testing {

// The layouts a change asked for done now, and the windows at the sizes they asked for, as they are
// before a window is drawn.
void settleLayouts();

// One line per text that does not fit, once the layouts asked for are done: where it is ("StudioSidebar > PrintingSection > QPushButton"),
// the text, and how much room it needed and had ("needs 312 × 17, shows 254 × 17").
[[nodiscard]] QStringList cutTexts(QWidget& window);

// The lines of text the widget itself paints now (its children's not), in the order it paints them:
// what a person reads of a painted widget, a list's rows and cards included.
[[nodiscard]] QStringList paintedTexts(QWidget& widget);

// Runs `check` once in each of the application's seven languages (installed before the call, English
// again after), for windows that must fit in every one of them.
void inEveryLanguage(const std::function<void(const QString& code)>& check);

}  // namespace rirazovar::testing

// Fails the test when a text of the window is cut, naming each one.
#define RIRAZOVAR_VERIFY_TEXTS_FIT(window, name)                                                        \
    do {                                                                                                \
        const QStringList cutTexts_ = ::rirazovar::testing::cutTexts(window);                           \
        QVERIFY2(cutTexts_.isEmpty(),                                                                   \
                 qPrintable(QStringLiteral("Cut texts in %1:\n").arg(name) + cutTexts_.join(u'\n')));   \
    } while (false)
