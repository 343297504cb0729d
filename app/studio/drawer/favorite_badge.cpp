#include "app/studio/drawer/favorite_badge.h"

#include <QEvent>
#include <QPainter>

#include "app/base/localized.h"
#include "app/look/system_images.h"

namespace rirazovar {

FavoriteBadge::FavoriteBadge(QWidget* thumbnail) : QWidget(thumbnail)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(ui::localized("Favorite"));
    if (thumbnail != nullptr) {
        thumbnail->installEventFilter(this);
        place();
    }
}

void FavoriteBadge::place()
{
    const QWidget* thumbnail = parentWidget();
    if (thumbnail == nullptr)
        return;
    const bool leftToRight = thumbnail->layoutDirection() == Qt::LeftToRight;
    move(leftToRight ? thumbnail->width() - side : 0, 0);
    raise();
}

bool FavoriteBadge::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::LayoutDirectionChange))
        place();
    return false;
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
