#pragma once
// Soft shadows drawn from images made once, never with a graphics effect (which draws its widget again
// at every paint): a shape's alpha blurred by three box blurs, which come close to a Gaussian whose
// diameter is the shadow's blur, in black at the shadow's opacity.
#include <QImage>
#include <QRectF>
#include <QSize>

class QPainter;

namespace rirazovar::SoftShadow {

// The radius of each of the three box blurs for a blur, in pixels.
[[nodiscard]] int boxRadius(double blur);
// How far the shadow of that blur reaches beyond its shape, in pixels.
[[nodiscard]] int reach(double blur);

// The shadow of a shape given as alpha (Format_Alpha8, the shape at least reach(blur) pixels in from
// every edge): black at the opacity where the shape is whole, premultiplied, the size of the shape's image.
[[nodiscard]] QImage of(const QImage& shape, double blur, double opacity);
// The shadow of a capsule (a rounded rectangle whose ends are half circles) `capsule` pixels large: an
// image reach(blur) pixels larger on every side, with the capsule in its middle.
[[nodiscard]] QImage ofCapsule(QSize capsule, double blur, double opacity);

// The shadow of any rectangle cut into nine parts: its corners whole, its edges stretched along the
// rectangle. Made once for a blur, an opacity and a device pixel ratio; drawn at any size.
class RectangleShadow {
public:
    RectangleShadow(double blur, double opacity, double devicePixelRatio);

    // Draws the shadow of `shape` (in the painter's coordinates, points) around it: the eight parts
    // outside and along its edges, never its inside, which whatever casts the shadow covers.
    void paintAround(QPainter& painter, const QRectF& shape) const;

    [[nodiscard]] double devicePixelRatio() const { return ratio_; }

private:
    double ratio_;
    int reach_;        // in points
    QImage image_;     // a square of 4 reach points: the shadow of the middle 2 reach
};

}  // namespace rirazovar::SoftShadow
