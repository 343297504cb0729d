#include "app/studio/sidebar/fitting_label.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "app/look/studio_fonts.h"

namespace rirazovar {

FittingLabel::FittingLabel(QString text, double minimumScale, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), minimumScale_(minimumScale)
{
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    setAccessibleName(text_);
}

void FittingLabel::setText(const QString& text)
{
    if (text_ == text)
        return;
    text_ = text;
    setAccessibleName(text_);
    updateGeometry();
    update();
}

FittingLabel::Fit FittingLabel::fit(int width) const
{
    const double natural = QFontMetricsF(font()).horizontalAdvance(text_);
    if (natural <= width || natural <= 0)
        return {1, text_};
    // A font scaled by w / natural is not quite w wide (sizes and advances are rounded): scaled down a
    // little more until the text fits or the smallest scale is reached.
    double scale = std::max(minimumScale_, width / natural);
    QFont scaled = PlatformText::sized(font(), PlatformText::pixels(font()) * scale);
    for (int attempt = 0; attempt < 4 && scale > minimumScale_; ++attempt) {
        const double measured = QFontMetricsF(scaled).horizontalAdvance(text_);
        if (measured <= width)
            break;
        scale = std::max(minimumScale_, scale * width / measured * 0.999);
        scaled = PlatformText::sized(font(), PlatformText::pixels(font()) * scale);
    }
    return {scale, QFontMetricsF(scaled).elidedText(text_, Qt::ElideRight, width)};
}

QSize FittingLabel::sizeHint() const
{
    const QFontMetricsF metrics(font());
    return {static_cast<int>(std::ceil(metrics.horizontalAdvance(text_))), static_cast<int>(std::ceil(metrics.height()))};
}

QSize FittingLabel::minimumSizeHint() const { return {0, sizeHint().height()}; }

void FittingLabel::paintEvent(QPaintEvent*)
{
    const Fit shown = fit(width());
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setFont(shown.scale < 1 ? PlatformText::sized(font(), PlatformText::pixels(font()) * shown.scale) : font());
    painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, shown.text);
}

}  // namespace rirazovar
