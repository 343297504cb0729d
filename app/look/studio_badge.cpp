#include "app/look/studio_badge.h"

#include <QPainter>

#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

StudioBadge::StudioBadge(const QString& text, QWidget* parent) : QWidget(parent), text_(text)
{
    QFont font = PlatformText::caption();
    font.setWeight(QFont::DemiBold);
    setFont(font);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAccessibleName(text);
}

QSize StudioBadge::sizeHint() const
{
    const QFontMetrics metrics(font());
    return {metrics.horizontalAdvance(text_) + 2 * horizontalPadding, metrics.height() + 2 * verticalPadding};
}

void StudioBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    const double radius = shape.height() / 2;
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::butter.resolved());
    painter.drawRoundedRect(shape, radius, radius);
    painter.setPen(StudioPalette::darkInk.resolved());
    painter.drawText(shape, Qt::AlignCenter | Qt::TextSingleLine, text_);
}

}  // namespace rirazovar
