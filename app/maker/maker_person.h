#pragma once
// The standing person beside the posters on the maker's wall: a head, a body and two legs, drawn in a
// frame 26 % as wide as it is high, which stands for 1.70 m. The outline ends about 91 % of the way down,
// so the feet stand a little above the floor line.
#include <QPainterPath>
#include <QRectF>

namespace rirazovar {

class MakerPerson {
public:
    // The outline in the rectangle, filled by the non-zero rule.
    [[nodiscard]] static QPainterPath path(const QRectF& rect);
};

}  // namespace rirazovar
