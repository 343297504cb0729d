#include "app/studio/decorative.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace rirazovar {

namespace {

constexpr const char* decorativeProperty = "rirazovarDecorative";

class DecorativeAccessible : public QAccessibleWidget {
public:
    explicit DecorativeAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::NoRole) {}

    [[nodiscard]] QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.invisible = true;
        state.focusable = false;
        return state;
    }
    [[nodiscard]] QString text(QAccessible::Text) const override { return {}; }
};

QAccessibleInterface* decorativeInterface(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType() || !object->property(decorativeProperty).toBool())
        return nullptr;
    return new DecorativeAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void markDecorative(QWidget& widget)
{
    static const bool installed = [] {
        QAccessible::installFactory(decorativeInterface);
        return true;
    }();
    (void)installed;
    widget.setProperty(decorativeProperty, true);
}

bool isDecorative(const QWidget& widget) { return widget.property(decorativeProperty).toBool(); }

}  // namespace rirazovar
