#include "tests/support/app/menu_texts.h"

#include <QAction>
#include <QMenu>

namespace rirazovar::testing {

QString menuItemText(const QAction& action)
{
    if (action.isSeparator() && action.text().isEmpty())
        return QStringLiteral("—");
    if (action.isSeparator())
        return QStringLiteral("— ") + action.text() + QStringLiteral(" —");
    QString line = action.text();
    if (action.menu() != nullptr)
        line += QStringLiteral(" \u25B8");
    if (!action.shortcut().isEmpty())
        line += QStringLiteral(" [") + action.shortcut().toString(QKeySequence::PortableText) + QLatin1Char(']');
    if (!action.isEnabled())
        line += QStringLiteral(" (disabled)");
    return line;
}

QStringList menuTexts(const QMenu& menu)
{
    QStringList lines;
    for (const QAction* action : menu.actions())
        lines << menuItemText(*action);
    return lines;
}

QAction* menuItem(const QWidget& menu, const QString& text)
{
    for (QAction* action : menu.actions())
        if (action->text() == text)
            return action;
    return nullptr;
}

void layOutMenu(QMenu& menu)
{
    menu.ensurePolished();
    menu.adjustSize();
}

}  // namespace rirazovar::testing
