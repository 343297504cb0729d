#include "app/ordering/order_field.h"

#include <QLineEdit>

namespace rirazovar {

QLineEdit* orderField(const QString& label, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(label);
    edit->setAccessibleName(label);
    return edit;
}

void showValue(QLineEdit& edit, const QString& value)
{
    if (edit.text() != value)
        edit.setText(value);
}

}  // namespace rirazovar
