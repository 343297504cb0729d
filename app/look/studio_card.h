#pragma once
// The studio's card look, for any block that sits apart from the window behind it (the swap banner over
// the poster, the payment page, the friend links, the video cards): a rounded surface of the card colour
// with a faint one-point edge inside it, in the light and the dark appearance alike. The look adds no
// margin; each user sets its own inside the card.
#include <QRectF>
#include <QWidget>

class QPainter;

namespace rirazovar {

// Paints the card over the bounds: the surface, then the hairline drawn inside its edge. The corners are
// circular arcs of the radius (points).
void paintStudioCard(QPainter& painter, const QRectF& bounds, double cornerRadius);

// A container in the card look: its children lie on the card, placed by the layout it is given inside
// the margin its user sets, so that none covers the edge.
class StudioCard : public QWidget {
    Q_OBJECT
public:
    explicit StudioCard(double cornerRadius, QWidget* parent = nullptr);

    [[nodiscard]] double cornerRadius() const { return cornerRadius_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double cornerRadius_;
};

}  // namespace rirazovar
