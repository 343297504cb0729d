#include "app/look/accessibility_announcement.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>

namespace rirazovar {

namespace {

const QString labelName = QStringLiteral("accessibilityAnnouncement");

QMainWindow* mainWindow()
{
    if (QWidget* active = QApplication::activeWindow())
        if (auto* window = qobject_cast<QMainWindow*>(active->window()))
            return window;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* window = qobject_cast<QMainWindow*>(widget); window && window->isVisible())
            return window;
    return nullptr;
}

}  // namespace

void postAccessibilityAnnouncement(const QString& text)
{
    QMainWindow* window = mainWindow();
    if (!window)
        return;
    // One label per window, out of sight: it carries the text the alert announces.
    auto* label = window->findChild<QLabel*>(labelName, Qt::FindDirectChildrenOnly);
    if (!label) {
        label = new QLabel(window);
        label->setObjectName(labelName);
        label->setGeometry(0, 0, 0, 0);
        label->show();
    }
    label->setText(text);
    label->setAccessibleName(text);
    QAccessibleEvent event(label, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

}  // namespace rirazovar
