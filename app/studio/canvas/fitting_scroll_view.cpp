#include "app/studio/canvas/fitting_scroll_view.h"

#include <QNativeGestureEvent>
#include <QScrollBar>
#include <QVariantAnimation>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>
#include <optional>

#include "app/studio/canvas/poster_canvas_view.h"

namespace rirazovar {

namespace {

// One notch of the wheel with Ctrl magnifies by this much.
constexpr double wheelStep = 1.25;

double clampMagnification(double value)
{
    if (!std::isfinite(value))
        return FittingScrollView::minimumMagnification;
    return std::clamp(value, FittingScrollView::minimumMagnification, FittingScrollView::maximumMagnification);
}

}  // namespace

FittingScrollView::FittingScrollView(QWidget* parent)
    : QAbstractScrollArea(parent), canvas_(new PosterCanvasView), zoom_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("posterScroll"));
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setViewport(canvas_);
    // The canvas takes the focus itself (Escape is its key), and the scroll view hands it on.
    canvas_->setFocusProxy(nullptr);
    setFocusProxy(canvas_);
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);

    zoom_->setEasingCurve(easeInEaseOut());
    zoom_->setDuration(static_cast<int>(zoomDuration.count()));
    connect(zoom_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        if (zoom_->state() != QAbstractAnimation::Running)
            return;
        magnification_ = clampMagnification(value.toDouble());
        layOut(std::pair{zoomCentre_, QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0)});
        canvas_->update();
        emit boundsChanged();
    });
    connect(zoom_, &QVariantAnimation::finished, this, &FittingScrollView::boundsChanged);
    layOut();
}

FittingScrollView::~FittingScrollView() = default;

QSize FittingScrollView::fittedSize(QSizeF visible, QSizeF canvas)
{
    const double scale = std::min((visible.width() - 2 * fitMargin) / canvas.width(),
                                  (visible.height() - 2 * fitMargin) / canvas.height());
    const double width = std::max(canvas.width() * scale, minimumFittedWidth);
    const double height = std::max(canvas.height() * scale, minimumFittedHeight);
    const auto whole = [](double value) {
        return std::isfinite(value) ? static_cast<int>(std::min(std::round(value), 1e6)) : 0;
    };
    return {std::max(whole(width), static_cast<int>(minimumFittedWidth)),
            std::max(whole(height), static_cast<int>(minimumFittedHeight))};
}

void FittingScrollView::fit()
{
    const QSize fitted = fittedSize(QSizeF(maximumViewportSize()), canvas_->canvasSize());
    if (QSizeF(fitted) != canvas_->fittedSize()) {
        // The part of the poster in the middle stays there.
        const QPointF centre = visibleCentre();
        const QSizeF before = canvas_->fittedSize();
        canvas_->setFittedSize(QSizeF(fitted));
        const QPointF kept(centre.x() * fitted.width() / before.width(), centre.y() * fitted.height() / before.height());
        layOut(std::pair{kept, QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0)});
        canvas_->update();
        emit boundsChanged();
        return;
    }
    layOut();
}

void FittingScrollView::setMagnification(double magnification, QPointF centre)
{
    zoom_->stop();
    const double clamped = clampMagnification(magnification);
    magnification_ = clamped;
    layOut(std::pair{centre, QPointF(canvas_->width() / 2.0, canvas_->height() / 2.0)});
    canvas_->update();
    emit boundsChanged();
}

void FittingScrollView::animateMagnification(double magnification, QPointF centre)
{
    zoom_->stop();
    const double target = clampMagnification(magnification);
    if (target == magnification_) {
        setMagnification(target, centre);
        return;
    }
    zoomCentre_ = centre;
    zoom_->setStartValue(magnification_);
    zoom_->setEndValue(target);
    zoom_->start();
}

bool FittingScrollView::animatingMagnification() const { return zoom_->state() == QAbstractAnimation::Running; }

void FittingScrollView::magnifyAround(double factor, QPointF widgetPoint)
{
    zoom_->stop();
    const QPointF anchor = canvas_->viewPoint(widgetPoint);
    const double clamped = clampMagnification(magnification_ * factor);
    if (clamped == magnification_)
        return;
    magnification_ = clamped;
    layOut(std::pair{anchor, widgetPoint});
    canvas_->update();
    emit boundsChanged();
}

QRectF FittingScrollView::visibleRect() const
{
    return {canvas_->viewPoint(QPointF(0, 0)), QSizeF(canvas_->size()) / magnification_};
}

void FittingScrollView::layOut(std::optional<std::pair<QPointF, QPointF>> anchor)
{
    // Setting a range may show or hide a scroll bar, which resizes the viewport and fits again: that
    // nested call leaves the work to this one, which lays out once more for the new viewport.
    if (layingOut_) {
        layOutAgain_ = true;
        return;
    }
    layingOut_ = true;
    do {
        layOutAgain_ = false;
        layOutOnce(anchor);
    } while (layOutAgain_);
    layingOut_ = false;
}

void FittingScrollView::layOutOnce(std::optional<std::pair<QPointF, QPointF>> anchor)
{
    const QSizeF content = canvas_->fittedSize() * magnification_;
    const auto axis = [&](QScrollBar& bar, double contentLength, int viewportLength, std::optional<double> wanted) {
        const int range = std::max(0, static_cast<int>(std::ceil(contentLength - viewportLength)));
        bar.setPageStep(std::max(viewportLength, 1));
        bar.setRange(0, range);
        if (wanted)
            bar.setValue(std::clamp(static_cast<int>(std::lround(*wanted)), 0, range));
    };
    std::optional<double> wantedX, wantedY;
    if (anchor) {
        wantedX = anchor->first.x() * magnification_ - anchor->second.x();
        wantedY = anchor->first.y() * magnification_ - anchor->second.y();
    }
    axis(*horizontalScrollBar(), content.width(), canvas_->width(), wantedX);
    axis(*verticalScrollBar(), content.height(), canvas_->height(), wantedY);
    // While the poster is smaller than the visible area it stays in the middle, on whole points.
    const auto origin = [](double contentLength, int viewportLength, int value) {
        return contentLength <= viewportLength ? std::floor((viewportLength - contentLength) / 2) : -double(value);
    };
    canvas_->setPlacement(QPointF(origin(content.width(), canvas_->width(), horizontalScrollBar()->value()),
                                  origin(content.height(), canvas_->height(), verticalScrollBar()->value())),
                          magnification_);
}

void FittingScrollView::scrollContentsBy(int dx, int dy)
{
    if (layingOut_)
        return;
    const QPointF before = canvas_->origin();
    layOut();
    const QPointF moved = canvas_->origin() - before;
    // A pan moves the pixels already drawn and paints the strip it uncovers.
    if (moved == QPointF(dx, dy))
        canvas_->scroll(dx, dy);
    else
        canvas_->update();
    emit boundsChanged();
}

bool FittingScrollView::viewportEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::Resize:
        fit();
        return false;
    case QEvent::Wheel: {
        auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            // Where the desktop sends no pinch, Ctrl and the wheel magnify.
            const double notches = wheel->angleDelta().y() / 120.0;
            if (notches != 0) {
                magnifyAround(std::pow(wheelStep, notches), wheel->position());
                emit liveMagnifyEnded();
            }
            wheel->accept();
            return true;
        }
        return QAbstractScrollArea::viewportEvent(event);
    }
    case QEvent::NativeGesture: {
        auto* gesture = static_cast<QNativeGestureEvent*>(event);
        switch (gesture->gestureType()) {
        case Qt::ZoomNativeGesture: magnifyAround(1 + gesture->value(), gesture->position()); break;
        case Qt::EndNativeGesture: emit liveMagnifyEnded(); break;
        default: break;
        }
        gesture->accept();
        return true;
    }
    default:
        // Painting, the pointer, keys, tooltips and menus belong to the canvas.
        return false;
    }
}

}  // namespace rirazovar
