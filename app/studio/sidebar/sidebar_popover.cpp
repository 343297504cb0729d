#include "app/studio/sidebar/sidebar_popover.h"

#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <algorithm>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

SidebarPopover::SidebarPopover(QAbstractButton& anchor, int width) : QFrame(&anchor, Qt::Popup), anchor_(&anchor)
{
    setAttribute(Qt::WA_DeleteOnClose);
    setFixedWidth(width);
    repaintOnAppearance(this);
}

void SidebarPopover::open()
{
    adjustSize();
    if (anchor_ == nullptr)
        return;
    QPoint place = anchor_->mapToGlobal(QPoint(anchor_->width() / 2 - width() / 2, anchor_->height() + gap));
    if (const QScreen* screen = anchor_->screen()) {
        const QRect room = screen->availableGeometry();
        place.setX(std::clamp(place.x(), room.left(), std::max(room.left(), room.right() + 1 - width())));
    }
    move(place);
    show();
}

void SidebarPopover::mousePressEvent(QMouseEvent* event)
{
    if (!rect().contains(event->position().toPoint()) && anchor_ != nullptr) {
        // The press that closes the panel reaches the widget under it, unless that is the panel's own
        // button, whose press would open the panel again.
        const QPoint onAnchor = anchor_->mapFromGlobal(event->globalPosition().toPoint());
        setAttribute(Qt::WA_NoMouseReplay, anchor_->rect().contains(onAnchor));
    }
    QFrame::mousePressEvent(event);
}

void SidebarPopover::hideEvent(QHideEvent* event)
{
    QFrame::hideEvent(event);
    if (!told_) {
        told_ = true;
        emit closed();
    }
}

void SidebarPopover::paintEvent(QPaintEvent*)
{
    // A window of its own has square corners wherever the desktop cannot blend: the card is square too.
    QPainter painter(this);
    painter.fillRect(rect(), StudioPalette::card.resolved());
    painter.setPen(QPen(StudioPalette::strongHairline.resolved(), 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

PopoverRow::PopoverRow(QWidget* parent) : ContentButton(parent)
{
    setAttribute(Qt::WA_Hover);
    repaintOnAppearance(this);
}

void PopoverRow::paintEvent(QPaintEvent*)
{
    if (!underMouse() && !hasFocus())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(StudioPalette::faintFill.resolved());
    painter.drawRoundedRect(QRectF(rect()), 6, 6);
}

bool PopoverRow::event(QEvent* event)
{
    if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave)
        update();
    return ContentButton::event(event);
}

}  // namespace rirazovar
