#include "app/look/corner_cover.h"

#include <QEvent>
#include <QPainter>
#include <QPainterPath>

#include "app/look/appearance.h"

namespace rirazovar {

CornerCover::CornerCover(double radius, AdaptiveColour outside, std::optional<AdaptiveColour> edge, QWidget& parent)
    : QWidget(&parent), radius_(radius), outside_(outside), edge_(edge)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnAppearance(this);
    setGeometry(parent.rect());
    raise();
    parent.installEventFilter(this);
}

bool CornerCover::eventFilter(QObject* watched, QEvent* event)
{
    // The parent's new size, and a child added after the cover, which would lie above it.
    if (watched == parentWidget() && (event->type() == QEvent::Resize || event->type() == QEvent::ChildAdded)) {
        setGeometry(parentWidget()->rect());
        raise();
    }
    return QWidget::eventFilter(watched, event);
}

void CornerCover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF bounds(rect());
    QPainterPath outside;
    outside.addRect(bounds);
    QPainterPath inside;
    inside.addRoundedRect(bounds, radius_, radius_);
    painter.fillPath(outside.subtracted(inside), outside_.resolved());
    if (edge_) {
        // Half the line inside the edge: the whole line stays on the view.
        painter.setPen(QPen(edge_->resolved(), 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(bounds.adjusted(0.5, 0.5, -0.5, -0.5), radius_ - 0.5, radius_ - 0.5);
    }
}

}  // namespace rirazovar
