#include "app/maker/maker_person.h"

namespace rirazovar {

QPainterPath MakerPerson::path(const QRectF& rect)
{
    const double x = rect.x();
    const double y = rect.y();
    const double width = rect.width();
    const double height = rect.height();
    const double k = 0.23 * width;
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    path.addEllipse(QRectF(rect.center().x() - k, y, 2 * k, 2 * k));
    path.addRoundedRect(QRectF(x + 0.12 * width, y + 2.2 * k, 0.76 * width, 0.42 * height), 6, 6);
    const double legsTop = y + 2.2 * k + 0.42 * height;
    path.addRect(QRectF(x + 0.2 * width, legsTop, 0.24 * width, 0.36 * height));
    path.addRect(QRectF(rect.right() - 0.44 * width, legsTop, 0.24 * width, 0.36 * height));
    return path;
}

}  // namespace rirazovar
