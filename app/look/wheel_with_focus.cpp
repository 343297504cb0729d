#include "app/look/wheel_with_focus.h"

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace rirazovar {

namespace {

// Lives as a child of its control.
class WheelWithFocus : public QObject {
public:
    explicit WheelWithFocus(QWidget& control) : QObject(&control) { control.installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Wheel || static_cast<QWidget*>(watched)->hasFocus())
            return false;
        // Kept from the control but not taken: the application offers it to the control's parents.
        event->ignore();
        return true;
    }
};

}  // namespace

void takeWheelOnlyWithFocus(QWidget& control)
{
    control.setFocusPolicy(Qt::StrongFocus);
    new WheelWithFocus(control);
}

}  // namespace rirazovar
