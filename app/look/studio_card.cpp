#include "app/look/studio_card.h"

#include <QPainter>
#include <algorithm>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

void paintStudioCard(QPainter& painter, const QRectF& bounds, double cornerRadius)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::card.resolved());
    painter.drawRoundedRect(bounds, cornerRadius, cornerRadius);
    // Half the line inside the edge: the whole line stays on the card.
    constexpr double line = 1;
    const QRectF edge = bounds.adjusted(line / 2, line / 2, -line / 2, -line / 2);
    const double radius = std::max(0.0, cornerRadius - line / 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(StudioPalette::hairline.resolved(), line));
    painter.drawRoundedRect(edge, radius, radius);
    painter.restore();
}

StudioCard::StudioCard(double cornerRadius, QWidget* parent) : QWidget(parent), cornerRadius_(cornerRadius)
{
    setObjectName(QStringLiteral("studioCard"));
    repaintOnAppearance(this);
}

void StudioCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintStudioCard(painter, QRectF(rect()), cornerRadius_);
}

}  // namespace rirazovar
