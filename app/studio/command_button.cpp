#include "app/studio/command_button.h"

#include <QFontMetricsF>
#include <algorithm>
#include <cmath>

#include "app/look/button_title.h"
#include "app/look/studio_buttons.h"
#include "app/studio/choice_style.h"

namespace rirazovar {

CommandButton::CommandButton(const QString& text, QWidget* parent) : QPushButton(text, parent)
{
    CommandStyle::apply(*this);
    // Narrower than its title where the column is, and as tall as its lines are at the width it gets.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

int CommandButton::heightForWidth(int width) const
{
    const auto lines = static_cast<double>(buttonTitleLines(*this, width).size());
    const double more = std::max(0.0, lines - 1) * QFontMetricsF(font()).lineSpacing();
    return sizeHint().height() + static_cast<int>(std::ceil(more));
}

QSize CommandButton::minimumSizeHint() const
{
    const QFontMetricsF metrics(font());
    double widest = 0;
    for (const QString& word : text().split(u' ', Qt::SkipEmptyParts))
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const int width = static_cast<int>(std::ceil(widest)) + 2 * studioButtonPadding;
    return {std::min(width, sizeHint().width()), sizeHint().height()};
}

}  // namespace rirazovar
