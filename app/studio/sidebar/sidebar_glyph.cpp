#include "app/studio/sidebar/sidebar_glyph.h"

#include <QPainter>

#include "app/look/appearance.h"
#include "app/look/system_images.h"

namespace rirazovar {

SidebarGlyph::SidebarGlyph(std::string_view name, double points, AdaptiveColour colour, QSize frame, QWidget* parent)
    : QWidget(parent), name_(name), points_(points), colour_(colour), frame_(frame)
{
    setFixedSize(frame_);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    repaintOnAppearance(this);
}

void SidebarGlyph::setAngle(double degrees)
{
    if (angle_ == degrees)
        return;
    angle_ = degrees;
    update();
}

void SidebarGlyph::paintEvent(QPaintEvent*)
{
    const QPixmap image = SystemImage::pixmap(name_, points_, colour_.resolved(), devicePixelRatioF());
    if (image.isNull())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.translate(width() / 2.0, height() / 2.0);
    painter.rotate(angle_);
    const QSizeF size = image.deviceIndependentSize();
    painter.drawPixmap(QPointF(-size.width() / 2, -size.height() / 2), image);
}

}  // namespace rirazovar
