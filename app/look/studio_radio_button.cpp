#include "app/look/studio_radio_button.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOptionButton>
#include <algorithm>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"

namespace rirazovar {

StudioRadioButton::StudioRadioButton(const QString& text, QWidget* parent) : QRadioButton(text, parent)
{
    repaintOnAppearance(this);
}

void StudioRadioButton::paintEvent(QPaintEvent*)
{
    QStyleOptionButton option;
    initStyleOption(&option);
    const QRect indicator = style()->subElementRect(QStyle::SE_RadioButtonIndicator, &option, this);
    const QRect contents = style()->subElementRect(QStyle::SE_RadioButtonContents, &option, this);

    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(0.5);
    const double side = std::min(indicator.width(), indicator.height()) - 1;
    const QRectF circle(indicator.x() + (indicator.width() - side) / 2, indicator.y() + (indicator.height() - side) / 2,
                        side, side);
    if (isChecked()) {
        QColor fill = tint.resolved();
        if (isDown())
            fill = fill.darker(115);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawEllipse(circle);
        const double dot = side * 0.36;
        painter.setBrush(Qt::white);
        painter.drawEllipse(QRectF(circle.center().x() - dot / 2, circle.center().y() - dot / 2, dot, dot));
    } else {
        painter.setPen(QPen(StudioPalette::strongHairline.resolved(), 1));
        painter.setBrush(isDown() ? StudioPalette::hairline.resolved() : StudioPalette::card.resolved());
        painter.drawEllipse(circle.adjusted(0.5, 0.5, -0.5, -0.5));
    }
    paintKeyboardFocus(painter, *this, circle.adjusted(-2, -2, 2, 2), (side + 4) / 2);
    painter.setOpacity(1);
    style()->drawItemText(&painter, contents, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextShowMnemonic, palette(),
                          isEnabled(), text(), QPalette::WindowText);
}

}  // namespace rirazovar
