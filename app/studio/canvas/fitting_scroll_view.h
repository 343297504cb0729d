#pragma once
// The scroll view the poster canvas lives in. It owns the magnification (1 to 6) and the scroll
// offsets, keeps the poster fitted so that magnification 1 shows all of it with a margin (its size in
// view units never carries the magnification), and centres it while it is smaller than the visible
// area. Pinching (or Ctrl and the wheel, where no pinch arrives) magnifies around the pointer.
//
// The canvas is the viewport itself: the scroll view places it (origin and magnification) and scrolls
// its pixels when the offsets change, so a pan paints only the strip it uncovers.
#include <QAbstractScrollArea>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QSizeF>
#include <chrono>
#include <optional>
#include <utility>

class QVariantAnimation;

namespace rirazovar {

class PosterCanvasView;

class FittingScrollView : public QAbstractScrollArea {
    Q_OBJECT
public:
    static constexpr double minimumMagnification = 1;
    static constexpr double maximumMagnification = 6;
    // What the fit leaves free on each side of the poster, and the least fitted size.
    static constexpr double fitMargin = 28;
    static constexpr double minimumFittedWidth = 100;
    static constexpr double minimumFittedHeight = 70;
    static constexpr std::chrono::milliseconds zoomDuration{180};

    explicit FittingScrollView(QWidget* parent = nullptr);
    ~FittingScrollView() override;

    [[nodiscard]] PosterCanvasView& canvas() const { return *canvas_; }

    // The poster's size at magnification 1 for a visible area (points) and a canvas (canvas pixels): the
    // largest that keeps the margin on every side, at least 100 × 70, in whole points (halves away from 0).
    [[nodiscard]] static QSize fittedSize(QSizeF visible, QSizeF canvas);
    // Fits the canvas to the visible area as it is now (the area without scroll bars).
    void fit();

    [[nodiscard]] double magnification() const { return magnification_; }
    // Sets the magnification, clamped to 1…6, with the point of the poster `centre` (view units) in the
    // middle of the visible area, as far as the scroll range allows. Stops a magnification animating.
    void setMagnification(double magnification, QPointF centre);
    // The same over 0.18 s, the centre kept all the way.
    void animateMagnification(double magnification, QPointF centre);
    [[nodiscard]] bool animatingMagnification() const;
    // The magnification times `factor`, clamped, keeping the poster's point under `widgetPoint` there.
    void magnifyAround(double factor, QPointF widgetPoint);

    // The part of the poster's space that shows, in view units (wider than the poster while it is centred).
    [[nodiscard]] QRectF visibleRect() const;
    [[nodiscard]] QPointF visibleCentre() const { return visibleRect().center(); }

signals:
    // The visible part changed: scrolled, magnified or resized.
    void boundsChanged();
    // A pinch (or a Ctrl-wheel step) ended.
    void liveMagnifyEnded();

protected:
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;

private:
    // Scroll ranges and the canvas's placement for the magnification; keeps the poster point `anchor`
    // (view units) at the widget point `at` when given.
    void layOut(std::optional<std::pair<QPointF, QPointF>> anchor = std::nullopt);
    void layOutOnce(std::optional<std::pair<QPointF, QPointF>> anchor);

    PosterCanvasView* canvas_;
    double magnification_ = 1;
    QVariantAnimation* zoom_;
    QPointF zoomCentre_;
    bool layingOut_ = false;
    bool layOutAgain_ = false;
};

}  // namespace rirazovar
