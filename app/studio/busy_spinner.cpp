#include "app/studio/busy_spinner.h"

#include <QPainter>
#include <cmath>
#include <numbers>

namespace rirazovar {

BusySpinner::BusySpinner(QWidget* parent) : QWidget(parent)
{
    setFixedSize(side, side);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(1000 / spokes);
    connect(&timer_, &QTimer::timeout, this, [this] {
        step_ = (step_ + 1) % spokes;
        update();
    });
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre = QRectF(rect()).center();
    const double outer = side / 2.0 - 0.5;
    const double inner = outer * 0.45;
    QColor ink = palette().color(QPalette::WindowText);
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The spoke at step_ is the brightest; those behind it fade.
        const int age = (step_ - spoke + spokes) % spokes;
        ink.setAlphaF(static_cast<float>(1.0 - 0.75 * age / (spokes - 1)));
        QPen pen(ink, 1.6, Qt::SolidLine, Qt::RoundCap);
        painter.setPen(pen);
        const double angle = 2 * std::numbers::pi * spoke / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * inner, centre + direction * outer);
    }
}

void BusySpinner::showEvent(QShowEvent* event)
{
    timer_.start();
    QWidget::showEvent(event);
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    timer_.stop();
    QWidget::hideEvent(event);
}

}  // namespace rirazovar
