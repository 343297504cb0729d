#include "app/look/lettering_line.h"

#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "app/look/studio_fonts.h"

namespace rirazovar {

double LetteringFace::ascent() const
{
    if (face)
        return static_cast<double>(face->face()->size->metrics.ascender) / 64.0;
    return QFontMetricsF(fallback).ascent();
}

double LetteringFace::descent() const
{
    if (face)
        return -static_cast<double>(face->face()->size->metrics.descender) / 64.0;
    return QFontMetricsF(fallback).descent();
}

QPainterPath letteringOutline(const LetteringFace& face, QStringView text, double tracking, double* advance)
{
    StudioFont::Outline outline;
    outline.path.setFillRule(Qt::WindingFill);
    if (!text.isEmpty())
        outline = face.face ? shapedOutline(*face.face, text.toString().normalized(QString::NormalizationForm_C), tracking)
                            : desktopOutline(face.fallback, text, tracking);
    if (advance != nullptr)
        *advance = std::max(0.0, outline.advance);
    return outline.path;
}

LetteringLine::LetteringLine(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void LetteringLine::setFace(LetteringFace face)
{
    face_ = std::move(face);
    reshape();
}

void LetteringLine::setText(const QString& text)
{
    if (text == text_)
        return;
    text_ = text;
    reshape();
}

void LetteringLine::setTracking(double pixels)
{
    if (pixels == tracking_)
        return;
    tracking_ = pixels;
    reshape();
}

void LetteringLine::setMinimumScale(double scale)
{
    minimumScale_ = std::clamp(scale, 0.05, 1.0);
    update();
}

void LetteringLine::setAlignment(Qt::Alignment alignment)
{
    alignment_ = alignment;
    update();
}

void LetteringLine::reshape()
{
    path_ = letteringOutline(face_, text_, tracking_, &advance_);
    updateGeometry();
    update();
}

double LetteringLine::scaleFor(double width) const
{
    if (advance_ <= width || advance_ <= 0)
        return 1;
    return std::max(minimumScale_, width / advance_);
}

QSize LetteringLine::sizeHint() const
{
    return {static_cast<int>(std::ceil(advance_)) + 2,
            static_cast<int>(std::ceil(face_.ascent() + face_.descent())) + 2};
}

QSize LetteringLine::minimumSizeHint() const
{
    return {static_cast<int>(std::ceil(advance_ * minimumScale_)) / 4, sizeHint().height()};
}

void LetteringLine::paintEvent(QPaintEvent*)
{
    if (path_.isEmpty())
        return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setClipRect(rect());
    const double scale = scaleFor(width());
    const double drawnWidth = advance_ * scale;
    const double lineHeight = (face_.ascent() + face_.descent()) * scale;
    double x = 0;
    if (alignment_ & Qt::AlignHCenter)
        x = (width() - drawnWidth) / 2;
    else if (alignment_ & Qt::AlignRight)
        x = width() - drawnWidth;
    x = std::max(0.0, x);
    const double top = (height() - lineHeight) / 2;
    painter.translate(x, top + face_.ascent() * scale);
    painter.scale(scale, scale);
    painter.fillPath(path_, palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::WindowText));
}

}  // namespace rirazovar
