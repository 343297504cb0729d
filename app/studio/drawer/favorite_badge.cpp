#include "app/studio/drawer/favorite_badge.h"

#include <QPainter>

#include "app/base/localized.h"
#include "app/look/system_images.h"
#include "app/studio/drawer/corner_pin.h"

namespace rirazovar {

FavoriteBadge::FavoriteBadge(QWidget* thumbnail) : QWidget(thumbnail)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(ui::localized("Favorite"));
    new CornerPin(*this);
}

void FavoriteBadge::paint(QPainter& painter, QPointF topLeft, double devicePixelRatio)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF discRect(topLeft.x() + margin, topLeft.y() + margin, side - 2 * margin, side - 2 * margin);
    painter.setPen(Qt::NoPen);
    painter.setBrush(disc.resolved());
    painter.drawEllipse(discRect);
    const QPixmap heartImage = SystemImage::pixmap("heart.fill", heartSize, heart.resolved(), devicePixelRatio);
    painter.drawPixmap(topLeft + QPointF(margin + discPadding, margin + discPadding), heartImage);
    painter.restore();
}

void FavoriteBadge::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paint(painter, QPointF(0, 0), devicePixelRatioF());
}

}  // namespace rirazovar
