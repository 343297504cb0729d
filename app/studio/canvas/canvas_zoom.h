#pragma once
// The zoom of the poster canvas, shared by its scroll view and the zoom bar: the bar reads and sets the
// level; the scroll view's own magnification (a pinch, a scroll, a resize) flows back into it. The
// scroll view is held weakly: before it exists or after it went, setting does nothing and the level
// follows magnification 1.
#include <QObject>
#include <QPointer>

namespace rirazovar {

class FittingScrollView;

class CanvasZoom : public QObject {
    Q_OBJECT
    Q_PROPERTY(double level READ level NOTIFY levelChanged)
public:
    // The level follows the magnification only when they differ by more than this, so that scrolling
    // does not redraw the bar.
    static constexpr double syncTolerance = 0.001;

    explicit CanvasZoom(QObject* parent = nullptr);

    // The magnification as last set or observed, 1 at first.
    [[nodiscard]] double level() const { return level_; }
    [[nodiscard]] FittingScrollView* scroll() const { return scroll_; }
    // The scroll view that shows the canvas; the level follows it from now on.
    void setScroll(FittingScrollView* scroll);

    // Sets the magnification, clamped to 1…6, around the middle of the visible area, and publishes it at
    // once (also while an animation is still on its way there).
    void set(double level, bool animated);
    // Publishes the scroll view's magnification when it differs from the level; not while an animation
    // set by set() runs, whose end is published already.
    void syncFromScrollView();

signals:
    void levelChanged();

private:
    void publish(double level);

    double level_ = 1;
    QPointer<FittingScrollView> scroll_;
};

}  // namespace rirazovar
