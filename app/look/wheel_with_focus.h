#pragma once
// A control that lies in a scrolling column (a slider) takes the wheel only once it has the keyboard
// focus, which a click or the Tab key gives it; until then the wheel scrolls the column, whatever
// passes under the pointer.
class QWidget;

namespace rirazovar {

// Lets the control take the focus by click and Tab, never by the wheel, and hands a wheel turned over it
// without the focus to the widgets around it.
void takeWheelOnlyWithFocus(QWidget& control);

}  // namespace rirazovar
