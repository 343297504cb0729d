#include "app/studio/sidebar/accessible_value.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QAccessibleWidget>

namespace rirazovar {

namespace {

constexpr const char* valueProperty = "rirazovarAccessibleValue";

// A push button that also answers a value. The value is read from the button each time it is asked.
class ValuedButtonAccessible : public QAccessibleWidget {
public:
    explicit ValuedButtonAccessible(QAbstractButton* button) : QAccessibleWidget(button, QAccessible::Button) {}

    [[nodiscard]] QString text(QAccessible::Text kind) const override
    {
        switch (kind) {
        case QAccessible::Name: {
            const QString name = button()->accessibleName();
            return name.isEmpty() ? button()->text() : name;
        }
        case QAccessible::Value: return button()->property(valueProperty).toString();
        default: return QAccessibleWidget::text(kind);
        }
    }
    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.pressed = button()->isDown();
        return state;
    }
    [[nodiscard]] QStringList actionNames() const override
    {
        QStringList names = QAccessibleWidget::actionNames();
        if (button()->isEnabled())
            names.prepend(pressAction());
        return names;
    }
    void doAction(const QString& action) override
    {
        if (action == pressAction() && button()->isEnabled())
            button()->click();
        else
            QAccessibleWidget::doAction(action);
    }

private:
    [[nodiscard]] QAbstractButton* button() const { return static_cast<QAbstractButton*>(widget()); }
};

QAccessibleInterface* valuedButtonInterface(const QString&, QObject* object)
{
    auto* button = qobject_cast<QAbstractButton*>(object);
    if (button == nullptr || !button->property(valueProperty).isValid())
        return nullptr;
    return new ValuedButtonAccessible(button);
}

}  // namespace

void setAccessibleValue(QAbstractButton& button, const QString& value)
{
    static const bool installed = [] {
        QAccessible::installFactory(valuedButtonInterface);
        return true;
    }();
    (void)installed;
    button.setProperty(valueProperty, value);
    // An interface made before the button had a value (while it was being built) answers none: it
    // goes, and the next one asked for is made with the value.
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&button);
    if (interface != nullptr && dynamic_cast<ValuedButtonAccessible*>(interface) == nullptr)
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(interface));
}

QString accessibleValue(QWidget& widget)
{
    QAccessibleInterface* interface = QAccessible::queryAccessibleInterface(&widget);
    return interface != nullptr ? interface->text(QAccessible::Value) : QString();
}

}  // namespace rirazovar
