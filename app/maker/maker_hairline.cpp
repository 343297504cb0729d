#include "app/maker/maker_hairline.h"

#include <QPainter>

#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_palette.h"

namespace rirazovar {

MakerHairline::MakerHairline(QWidget* parent) : QWidget(parent)
{
    setFixedHeight(height);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    animation_.setStartValue(-1.0);
    animation_.setEndValue(1.0);
    animation_.setDuration(sweepMilliseconds);
    animation_.setLoopCount(-1);
    animation_.setEasingCurve(QEasingCurve::Linear);
    connect(&animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        phase_ = value.toDouble();
        update();
    });
    connect(&ReducedMotion::shared(), &ReducedMotion::changed, this, &MakerHairline::followMotionSetting);
    repaintOnAppearance(this);
}

QRectF MakerHairline::bar() const
{
    const double w = width();
    // Still, the bar stands in the middle: 0.275 + 0.45 / 2 = 0.5.
    const double left = ReducedMotion::shared().isReduced() ? 0.275 * w : phase_ * w;
    return {left, 0, 0.45 * w, static_cast<double>(height)};
}

void MakerHairline::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setClipRect(rect());
    painter.fillRect(bar(), StudioPalette::coral.resolved());
}

void MakerHairline::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Each time the line comes into view the sweep starts again from the left.
    phase_ = -1;
    if (!ReducedMotion::shared().isReduced())
        animation_.start();
}

void MakerHairline::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    animation_.stop();
}

void MakerHairline::followMotionSetting()
{
    if (ReducedMotion::shared().isReduced())
        animation_.stop();
    else if (isVisible() && !isSweeping())
        animation_.start();
    update();
}

}  // namespace rirazovar
