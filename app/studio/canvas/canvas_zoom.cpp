#include "app/studio/canvas/canvas_zoom.h"

#include <algorithm>
#include <cmath>

#include "app/studio/canvas/fitting_scroll_view.h"

namespace rirazovar {

CanvasZoom::CanvasZoom(QObject* parent) : QObject(parent) {}

void CanvasZoom::setScroll(FittingScrollView* scroll)
{
    if (scroll_)
        disconnect(scroll_, nullptr, this, nullptr);
    scroll_ = scroll;
    if (scroll_) {
        connect(scroll_, &FittingScrollView::boundsChanged, this, &CanvasZoom::syncFromScrollView);
        connect(scroll_, &FittingScrollView::liveMagnifyEnded, this, &CanvasZoom::syncFromScrollView);
    }
}

void CanvasZoom::set(double level, bool animated)
{
    if (!scroll_)
        return;
    const double clamped = std::isfinite(level) ? std::clamp(level, FittingScrollView::minimumMagnification,
                                                             FittingScrollView::maximumMagnification)
                                                : FittingScrollView::minimumMagnification;
    const QPointF centre = scroll_->visibleCentre();
    if (animated)
        scroll_->animateMagnification(clamped, centre);
    else
        scroll_->setMagnification(clamped, centre);
    publish(clamped);
}

void CanvasZoom::syncFromScrollView()
{
    if (scroll_ && scroll_->animatingMagnification())
        return;
    const double magnification = scroll_ ? scroll_->magnification() : 1;
    if (std::abs(magnification - level_) > syncTolerance)
        publish(magnification);
}

void CanvasZoom::publish(double level)
{
    if (level == level_)
        return;
    level_ = level;
    emit levelChanged();
}

}  // namespace rirazovar
