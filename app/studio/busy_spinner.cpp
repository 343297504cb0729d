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

void BusySpinner::paint(QPainter& painter, const QPointF centre, const double radius, const int brightest, QColor ink)
{
    const double inner = radius * 0.45;
    painter.save();
    for (int spoke = 0; spoke < spokes; ++spoke) {
        // The brightest spoke at full strength; those behind it fade.
        const int age = (brightest - spoke + spokes) % spokes;
        ink.setAlphaF(static_cast<float>(1.0 - 0.75 * age / (spokes - 1)));
        painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
        const double angle = 2 * std::numbers::pi * spoke / spokes - std::numbers::pi / 2;
        const QPointF direction(std::cos(angle), std::sin(angle));
        painter.drawLine(centre + direction * inner, centre + direction * radius);
    }
    painter.restore();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paint(painter, QRectF(rect()).center(), side / 2.0 - 0.5, step_, palette().color(QPalette::WindowText));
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
