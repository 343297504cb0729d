#include "app/look/painter_paths.h"

namespace rirazovar {

void appendOutline(QPainterPath& path, const OutlinePath& outline)
{
    for (const auto& element : outline.elements()) {
        const auto& p = element.points;
        switch (element.verb) {
        case OutlinePath::Verb::moveTo: path.moveTo(p[0].x, p[0].y); break;
        case OutlinePath::Verb::lineTo: path.lineTo(p[0].x, p[0].y); break;
        case OutlinePath::Verb::cubicTo: path.cubicTo(p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case OutlinePath::Verb::close: path.closeSubpath(); break;
        }
    }
}

QPainterPath painterPath(const OutlinePath& outline)
{
    QPainterPath path;
    path.setFillRule(Qt::WindingFill);
    appendOutline(path, outline);
    return path;
}

}  // namespace rirazovar
