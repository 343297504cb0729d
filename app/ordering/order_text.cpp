#include "app/ordering/order_text.h"

#include <QLabel>

#include "app/look/plain_label.h"

namespace rirazovar {

QLabel* orderText(const QString& text, const QFont& font, std::optional<AdaptiveColour> colour, QWidget* parent)
{
    QLabel* label = plainLabel(text, font, parent);
    if (colour) {
        keepTextColour(*label, *colour);
        // Inside a button a label would take the button's text role, which the button's look colours.
        label->setForegroundRole(QPalette::WindowText);
    }
    return label;
}

}  // namespace rirazovar
