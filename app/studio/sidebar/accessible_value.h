#pragma once
// The value assistive technology reads beside a button's name: "chosen" for the choice in use. A
// choice's value need not follow its look (a density tile keeps "chosen" while the layout was made for
// another number of photos and no tile looks chosen).
#include <QString>

class QAbstractButton;
class QWidget;

namespace rirazovar {

// Gives the button an accessible value; call it in the button's set-up, before anything asks for its
// accessible interface, and again whenever the value changes.
void setAccessibleValue(QAbstractButton& button, const QString& value);
// What the button's accessible interface answers as its value.
[[nodiscard]] QString accessibleValue(QWidget& widget);

}  // namespace rirazovar
