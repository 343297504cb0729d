#pragma once
// A text field of the order form: one line with a rounded border, labelled by its prompt for sighted
// users and assistive technology alike, showing the panel's value as the panel changes it.
#include <QString>

class QLineEdit;
class QWidget;

namespace rirazovar {

[[nodiscard]] QLineEdit* orderField(const QString& label, QWidget* parent);

// Shows the panel's value without moving the cursor of a field that already holds it.
void showValue(QLineEdit& edit, const QString& value);

}  // namespace rirazovar
