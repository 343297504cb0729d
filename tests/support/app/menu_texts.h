#pragma once
// What a menu shows, one line per item, for tests to compare: "—" for a divider, "— Title —" for a
// section heading, " ▸" after a submenu, the shortcut in brackets and "(disabled)" where it applies:
//     "New Project… [Ctrl+N]", "Open Recent ▸ (disabled)", "—"
#include <QStringList>

class QAction;
class QMenu;
class QWidget;

namespace rirazovar::testing {

[[nodiscard]] QString menuItemText(const QAction& action);
[[nodiscard]] QStringList menuTexts(const QMenu& menu);
// The item whose text is exactly this; none without one.
[[nodiscard]] QAction* menuItem(const QWidget& menu, const QString& text);
// Lays the menu out at its own size, for screenshots of a menu that is not popped up.
void layOutMenu(QMenu& menu);

}  // namespace rirazovar::testing
