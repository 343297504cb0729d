#include "app/ordering/order_text.h"

#include <QLabel>

#include "app/look/plain_label.h"

namespace rirazovar {

QLabel* orderText(const QString& text, const QFont& font, std::optional<AdaptiveColour> colour, QWidget* parent)
{
    QLabel* label = plainLabel(text, font, parent);
    if (colour)
        keepTextColour(*label, *colour);
    return label;
}

}  // namespace rirazovar
