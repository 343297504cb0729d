#pragma once
// Views that assistive technology reads as one element: the view's accessible name says everything, and
// the texts inside it are not read again (it answers that it has no children). The view must be of a
// class of our own, with Q_OBJECT: Qt's interfaces for its standard widgets answer for those first.
class QWidget;

namespace rirazovar {

// Call before anything asks for the widget's accessible interface (in its constructor).
void readAsOne(QWidget& widget);
[[nodiscard]] bool isReadAsOne(const QWidget& widget);

}  // namespace rirazovar
