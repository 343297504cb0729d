#include "app/ordering/read_as_one.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace rirazovar {

namespace {

constexpr const char* readAsOneProperty = "rirazovarReadAsOne";

class ReadAsOneAccessible : public QAccessibleWidget {
public:
    explicit ReadAsOneAccessible(QWidget* widget) : QAccessibleWidget(widget, QAccessible::StaticText) {}

    [[nodiscard]] int childCount() const override { return 0; }
    [[nodiscard]] QAccessibleInterface* child(int) const override { return nullptr; }
    [[nodiscard]] int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    [[nodiscard]] QAccessibleInterface* childAt(int, int) const override { return nullptr; }
};

QAccessibleInterface* readAsOneInterface(const QString&, QObject* object)
{
    if (object == nullptr || !object->isWidgetType() || !object->property(readAsOneProperty).toBool())
        return nullptr;
    return new ReadAsOneAccessible(static_cast<QWidget*>(object));
}

}  // namespace

void readAsOne(QWidget& widget)
{
    static const bool installed = (QAccessible::installFactory(readAsOneInterface), true);
    (void)installed;
    widget.setProperty(readAsOneProperty, true);
}

bool isReadAsOne(const QWidget& widget) { return widget.property(readAsOneProperty).toBool(); }

}  // namespace rirazovar
