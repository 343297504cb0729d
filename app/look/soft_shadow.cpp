#include "app/look/soft_shadow.h"

#include <QPainter>
#include <algorithm>
#include <cmath>
#include <vector>

namespace rirazovar::SoftShadow {

namespace {

void boxBlur(std::vector<float>& values, int width, int height, int radius)
{
    std::vector<float> line(static_cast<std::size_t>(std::max(width, height)));
    const auto pass = [&](int count, int length, auto at) {
        for (int index = 0; index < count; ++index) {
            float sum = 0;
            for (int i = -radius; i <= radius; ++i)
                sum += (i >= 0 && i < length) ? at(index, i) : 0.0F;
            for (int i = 0; i < length; ++i) {
                line[static_cast<std::size_t>(i)] = sum / static_cast<float>(2 * radius + 1);
                const int leaving = i - radius;
                const int entering = i + radius + 1;
                if (leaving >= 0)
                    sum -= at(index, leaving);
                if (entering < length)
                    sum += at(index, entering);
            }
            for (int i = 0; i < length; ++i)
                at(index, i) = line[static_cast<std::size_t>(i)];
        }
    };
    const auto pixel = [&](int x, int y) -> float& { return values[static_cast<std::size_t>(y) * width + x]; };
    pass(height, width, [&](int y, int x) -> float& { return pixel(x, y); });
    pass(width, height, [&](int x, int y) -> float& { return pixel(x, y); });
}

}  // namespace

int boxRadius(double blur) { return std::max(1, static_cast<int>(blur / 2)); }

int reach(double blur) { return 3 * boxRadius(blur) + 1; }

QImage of(const QImage& shape, double blur, double opacity)
{
    const QImage alphaShape = shape.convertToFormat(QImage::Format_Alpha8);
    const int width = alphaShape.width();
    const int height = alphaShape.height();
    std::vector<float> alpha(static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            alpha[static_cast<std::size_t>(y) * width + x] = static_cast<float>(alphaShape.constScanLine(y)[x]);
    const int radius = boxRadius(blur);
    for (int round = 0; round < 3; ++round)
        boxBlur(alpha, width, height, radius);
    QImage shadow(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(shadow.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const float value = alpha[static_cast<std::size_t>(y) * width + x] * static_cast<float>(opacity);
            row[x] = qRgba(0, 0, 0, std::clamp(static_cast<int>(std::lround(value)), 0, 255));
        }
    }
    return shadow;
}

QImage ofCapsule(QSize capsule, double blur, double opacity)
{
    const int around = reach(blur);
    QImage shape(capsule.width() + 2 * around, capsule.height() + 2 * around, QImage::Format_Alpha8);
    shape.fill(0);
    {
        QPainter painter(&shape);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::black);
        const QRectF body(around, around, capsule.width(), capsule.height());
        painter.drawRoundedRect(body, body.height() / 2, body.height() / 2);
    }
    return of(shape, blur, opacity);
}

RectangleShadow::RectangleShadow(double blur, double opacity, double devicePixelRatio)
    : ratio_(devicePixelRatio), reach_(reach(blur))
{
    // Made in device pixels, so that the blur keeps its size in points at every ratio.
    const int side = static_cast<int>(std::ceil(4 * reach_ * ratio_));
    const double inset = reach_ * ratio_;
    QImage shape(side, side, QImage::Format_Alpha8);
    shape.fill(0);
    {
        QPainter painter(&shape);
        painter.fillRect(QRectF(inset, inset, side - 2 * inset, side - 2 * inset), Qt::black);
    }
    image_ = of(shape, blur * ratio_, opacity);
    image_.setDevicePixelRatio(ratio_);
}

void RectangleShadow::paintAround(QPainter& painter, const QRectF& shape) const
{
    // In the image, the shape's corner lies `reach` points in from the image's corner: each corner
    // part is `reach` points outside and `reach` inside the shape, each edge part a slice of the middle.
    const double r = reach_;
    const double side = 4 * r;
    const double inner = std::min({r, shape.width() / 2, shape.height() / 2});
    const auto source = [this](double x, double y, double w, double h) {
        return QRectF(x * ratio_, y * ratio_, w * ratio_, h * ratio_);
    };
    const double left = shape.left();
    const double top = shape.top();
    const double right = shape.right();
    const double bottom = shape.bottom();
    // Corners.
    painter.drawImage(QRectF(left - r, top - r, r + inner, r + inner), image_, source(0, 0, r + inner, r + inner));
    painter.drawImage(QRectF(right - inner, top - r, r + inner, r + inner), image_,
                      source(side - r - inner, 0, r + inner, r + inner));
    painter.drawImage(QRectF(left - r, bottom - inner, r + inner, r + inner), image_,
                      source(0, side - r - inner, r + inner, r + inner));
    painter.drawImage(QRectF(right - inner, bottom - inner, r + inner, r + inner), image_,
                      source(side - r - inner, side - r - inner, r + inner, r + inner));
    // Edges: one column or row of the middle, stretched along the shape, as deep as the corners.
    const double middle = 2 * r;
    const double depth = r + inner;
    const double spanX = shape.width() - 2 * inner;
    const double spanY = shape.height() - 2 * inner;
    const double pixel = 1 / ratio_;
    if (spanX > 0) {
        painter.drawImage(QRectF(left + inner, top - r, spanX, depth), image_, source(middle, 0, pixel, depth));
        painter.drawImage(QRectF(left + inner, bottom - inner, spanX, depth), image_,
                          source(middle, side - depth, pixel, depth));
    }
    if (spanY > 0) {
        painter.drawImage(QRectF(left - r, top + inner, depth, spanY), image_, source(0, middle, depth, pixel));
        painter.drawImage(QRectF(right - inner, top + inner, depth, spanY), image_,
                          source(side - depth, middle, depth, pixel));
    }
}

}  // namespace rirazovar::SoftShadow
