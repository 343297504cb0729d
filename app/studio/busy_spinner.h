#pragma once
// The small indeterminate progress spinner: twelve spokes around a centre, the brightest one turning
// once a second, drawn in the widget's text colour. It turns only while it is shown.
#include <QColor>
#include <QPointF>
#include <QTimer>
#include <QWidget>

class QPainter;

namespace rirazovar {

class BusySpinner : public QWidget {
    Q_OBJECT
public:
    static constexpr int side = 16;  // the small control size
    static constexpr int spokes = 12;

    explicit BusySpinner(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

    // Draws the spokes around centre, out to radius, in ink: the spoke `brightest` (0 at the top, then
    // clockwise) at full strength, those behind it fading. For anything that shows the spinner in its
    // own painting.
    static void paint(QPainter& painter, QPointF centre, double radius, int brightest, QColor ink);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

}  // namespace rirazovar
