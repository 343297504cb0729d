#include "app/studio/canvas/poster_canvas_view.h"

#include <QAccessible>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEngine>
#include <QPaintEvent>
#include <QPainter>
#include <QToolTip>
#include <QVariantAnimation>
#include <QtConcurrent/QtConcurrentRun>
#include <algorithm>
#include <cmath>

#include "app/base/localized.h"
#include "app/base/plain_tooltip.h"
#include "app/look/appearance.h"
#include "app/look/poster_canvas_look.h"
#include "app/look/reduced_motion.h"
#include "app/look/soft_shadow.h"
#include "app/studio/canvas/poster_canvas_accessible.h"
#include "app/studio/canvas/poster_pictures.h"
#include "app/studio/canvas/sharp_tiles.h"

namespace rirazovar {

namespace {

namespace Look = PosterCanvasLook;

// A rectangle of the widget in the pixels of a device, its edges rounded to whole pixels (so that
// neighbouring rectangles meet without a seam).
QRect onDevice(const QRectF& rect, double ratio)
{
    const auto whole = [ratio](double value) { return static_cast<int>(std::lround(value * ratio)); };
    const int left = whole(rect.left());
    const int top = whole(rect.top());
    return {left, top, whole(rect.right()) - left, whole(rect.bottom()) - top};
}

// Whether a rectangle of the widget lies on whole pixels of the device.
bool onWholePixels(const QRectF& rect, double ratio)
{
    const auto whole = [](double value) { return std::abs(value - std::round(value)) < 1e-6; };
    return whole(rect.left() * ratio) && whole(rect.top() * ratio) && whole(rect.right() * ratio) &&
           whole(rect.bottom() * ratio);
}

bool contains(const QRectF& rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

QPen strokePen(const QColor& colour, double width)
{
    QPen pen(colour, width);
    pen.setJoinStyle(Qt::MiterJoin);
    return pen;
}

}  // namespace

QEasingCurve easeInEaseOut()
{
    QEasingCurve curve(QEasingCurve::BezierSpline);
    curve.addCubicBezierSegment(QPointF(0.42, 0), QPointF(0.58, 1), QPointF(1, 1));
    return curve;
}

PosterCanvasView::PosterCanvasView(QWidget* parent)
    : QWidget(parent), sharpTiles_(std::make_unique<SharpTiles>()), posterPictures_(std::make_unique<PosterPictures>())
{
    installPosterCanvasAccessibility();
    setObjectName(QStringLiteral("posterCanvas"));
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(ui::localized("The mosaic"));
    sharpTiles_->wanted = [this](const std::string& id, int sizeClass) { return wantsSharp(id, sizeClass); };
    sharpTiles_->shown = [this](const std::string& id, QSize pixels) { return showsSharp(id, pixels); };
    connect(sharpTiles_.get(), &SharpTiles::arrived, this, &PosterCanvasView::sharpTileArrived);
    // Once the tiles' images have all come, every piece of the poster in view is made again with them.
    connect(sharpTiles_.get(), &SharpTiles::idle, this, qOverload<>(&PosterCanvasView::update));
    connect(posterPictures_.get(), &PosterPictures::arrived, this,
            [this](const PosterPictures::Level& level, const QRect& piece) {
                if (level == pictureLevel(paintRatio_))
                    update(QRectF(QPointF(piece.topLeft()) / level.ratio + origin_, QSizeF(piece.size()) / level.ratio)
                               .toAlignedRect());
            });
    repaintOnAppearance(this);

    swap_ = new QVariantAnimation(this);
    swap_->setStartValue(0.0);
    swap_->setEndValue(1.0);
    swap_->setEasingCurve(easeInEaseOut());
    connect(swap_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        swapProgress_ = value.toDouble();
        for (const SwapLayer& layer : swapLayers_)
            update(widgetRect(layer.rect).toAlignedRect().adjusted(-2, -2, 2, 2));
    });
    connect(swap_, &QVariantAnimation::finished, this, [this] {
        for (const SwapLayer& layer : swapLayers_)
            update(widgetRect(layer.rect).toAlignedRect().adjusted(-2, -2, 2, 2));
        swapLayers_.clear();
    });
}

PosterCanvasView::~PosterCanvasView() = default;

// ---- Inputs ----

void PosterCanvasView::setImage(QImage image)
{
    image_ = std::move(image);
    imageTiles_ = tiles_;
    posterPictures_->setImage(image_);
    update();
}

void PosterCanvasView::setCanvasSize(QSizeF size)
{
    if (size == canvasSize_)
        return;
    canvasSize_ = size;
    update();
}

void PosterCanvasView::setTiles(std::vector<Tile> tiles)
{
    tiles_ = std::move(tiles);
    std::vector<QRectF> rects;
    rects.reserve(tiles_.size());
    slotsByID_.clear();
    for (std::size_t slot = 0; slot < tiles_.size(); ++slot) {
        rects.push_back(tiles_[slot].rect);
        slotsByID_[tiles_[slot].id].push_back(static_cast<Slot>(slot));
    }
    grid_ = TileGrid(rects);
    hovered_.reset();
    rebuildAccessibility();
    update();
}

void PosterCanvasView::setTileFolder(std::optional<ProjectStore> folder)
{
    const auto rootOf = [](const std::optional<ProjectStore>& store) {
        return store ? std::optional(store->root()) : std::nullopt;
    };
    if (rootOf(folder) == rootOf(tileFolder_))
        return;
    tileFolder_ = folder;
    sharpTiles_->setFolder(std::move(folder));
    update();
}

void PosterCanvasView::setSelected(std::optional<Slot> slot)
{
    if (slot == selected_)
        return;
    const double reach = Look::selectionReach / magnification_;
    updateOutline(selected_, reach);
    selected_ = slot;
    updateOutline(selected_, reach);
}

void PosterCanvasView::setHovered(std::optional<Slot> slot)
{
    if (slot == hovered_)
        return;
    const double reach = Look::hoverGrowth + Look::hoverWidth / magnification_;
    updateOutline(hovered_, reach);
    hovered_ = slot;
    updateOutline(hovered_, reach);
}

void PosterCanvasView::setPointerEnabled(bool enabled)
{
    if (enabled == pointerEnabled_)
        return;
    pointerEnabled_ = enabled;
    updateOutline(hovered_, Look::hoverGrowth + Look::hoverWidth / magnification_);
}

void PosterCanvasView::updateOutline(std::optional<Slot> slot, double reach)
{
    if (!validSlot(slot))
        return;
    const QRectF outline = viewRect(*slot).adjusted(-reach, -reach, reach, reach);
    update(widgetRect(outline).toAlignedRect().adjusted(-2, -2, 2, 2));
}

bool PosterCanvasView::validSlot(std::optional<Slot> slot) const
{
    return slot && *slot >= 0 && *slot < static_cast<Slot>(tiles_.size());
}

// ---- Geometry ----

void PosterCanvasView::setFittedSize(QSizeF size)
{
    if (size == fittedSize_)
        return;
    fittedSize_ = size;
    rebuildAccessibility();
    update();
}

double PosterCanvasView::scale() const
{
    return canvasSize_.width() > 0 ? fittedSize_.width() / canvasSize_.width() : 1;
}

QRectF PosterCanvasView::viewRect(const Tile& tile) const
{
    const double s = scale();
    return {tile.rect.x() * s, tile.rect.y() * s, tile.rect.width() * s, tile.rect.height() * s};
}

QRectF PosterCanvasView::viewRect(Slot slot) const
{
    return validSlot(slot) ? viewRect(tiles_[static_cast<std::size_t>(slot)]) : QRectF();
}

std::optional<PosterCanvasView::Slot> PosterCanvasView::tileIndex(QPointF viewPoint) const
{
    const double s = scale();
    if (s <= 0)
        return std::nullopt;
    return grid_.tileAt(viewPoint / s);
}

std::array<QRectF, 2> PosterCanvasView::textBands() const
{
    const double width = fittedSize_.width();
    const double k = canvasSize_.height() / bandCanvasHeight;
    const double s = scale();
    return {QRectF(0.15 * width, 50 * k * s, 0.7 * width, 120 * k * s),
            QRectF(0.15 * width, 1405 * k * s, 0.7 * width, 185 * k * s)};
}

bool PosterCanvasView::inTextBand(QPointF viewPoint) const
{
    const auto bands = textBands();
    return contains(bands[0], viewPoint) || contains(bands[1], viewPoint);
}

QString PosterCanvasView::toolTipAt(QPointF viewPoint) const
{
    if (const auto slot = tileIndex(viewPoint))
        return tiles_[static_cast<std::size_t>(*slot)].label;
    if (inTextBand(viewPoint))
        return ui::localized("Click to change the name or the caption");
    return {};
}

void PosterCanvasView::setPlacement(QPointF origin, double magnification)
{
    origin_ = origin;
    magnification_ = magnification;
}

QPointF PosterCanvasView::viewPoint(QPointF widgetPoint) const { return (widgetPoint - origin_) / magnification_; }

QRectF PosterCanvasView::widgetRect(const QRectF& viewRect) const
{
    return {origin_ + viewRect.topLeft() * magnification_, viewRect.size() * magnification_};
}

QPoint PosterCanvasView::posterOnDevice(double ratio) const
{
    return {static_cast<int>(std::lround(origin_.x() * ratio)), static_cast<int>(std::lround(origin_.y() * ratio))};
}

QRect PosterCanvasView::deviceRect(const QRectF& viewRect, double ratio) const
{
    // Rounded from the poster's corner, so that a tile keeps its pixels whatever the scroll offsets.
    return onDevice(QRectF(viewRect.topLeft() * magnification_, viewRect.size() * magnification_), ratio)
        .translated(posterOnDevice(ratio));
}

double PosterCanvasView::cornerRadius() const { return std::max(2 * scale(), 0.5); }

// ---- Sharp tiles ----

double PosterCanvasView::neededDensity(double devicePixelRatio) const
{
    return magnification_ * scale() * devicePixelRatio;
}

double PosterCanvasView::availableDensity() const
{
    // A preview read from a file has one pixel per point.
    return canvasSize_.width() > 0 ? image_.width() / canvasSize_.width() : 0;
}

bool PosterCanvasView::drawsSharpTiles(double devicePixelRatio) const
{
    return !image_.isNull() && tileFolder_ && availableDensity() * sharpThreshold < neededDensity(devicePixelRatio);
}

bool PosterCanvasView::wantsSharp(const std::string& id, int sizeClass) const
{
    if (!drawsSharpTiles(paintRatio_))
        return false;
    const auto tilesOfPhoto = slotsByID_.find(id);
    if (tilesOfPhoto == slotsByID_.end())
        return false;
    const QRectF visible(viewPoint(QPointF(0, 0)), QSizeF(size()) / magnification_);
    for (const Slot slot : tilesOfPhoto->second) {
        const Tile& tile = tiles_[static_cast<std::size_t>(slot)];
        const QRectF rect = viewRect(tile);
        if (tile.whole && rect.intersects(visible) &&
            SharpTiles::sizeClass(deviceRect(rect, paintRatio_).width()) == sizeClass)
            return true;
    }
    return false;
}

bool PosterCanvasView::showsSharp(const std::string& id, QSize pixels) const
{
    if (!drawsSharpTiles(paintRatio_))
        return false;
    const auto tilesOfPhoto = slotsByID_.find(id);
    if (tilesOfPhoto == slotsByID_.end())
        return false;
    for (const Slot slot : tilesOfPhoto->second) {
        const Tile& tile = tiles_[static_cast<std::size_t>(slot)];
        if (tile.whole && deviceRect(viewRect(tile), paintRatio_).size() == pixels)
            return true;
    }
    return false;
}

void PosterCanvasView::sharpTileArrived(const QString& id)
{
    const auto tilesOfPhoto = slotsByID_.find(id.toStdString());
    if (tilesOfPhoto == slotsByID_.end())
        return;
    for (const Slot slot : tilesOfPhoto->second)
        update(widgetRect(viewRect(slot)).toAlignedRect().adjusted(-1, -1, 1, 1));
}

// ---- Swaps ----

std::vector<PosterCanvasView::Slot> PosterCanvasView::swappedTiles(const std::vector<Tile>& tiles,
                                                                    const std::vector<Tile>& previous)
{
    std::vector<Slot> swapped;
    const std::size_t count = std::min(tiles.size(), previous.size());
    for (std::size_t slot = 0; slot < count; ++slot)
        if (tiles[slot].id != previous[slot].id && tiles[slot].rect == previous[slot].rect)
            swapped.push_back(static_cast<Slot>(slot));
    return swapped;
}

void PosterCanvasView::animateSwap(const QImage& previous, const std::vector<Tile>& tiles,
                                   const std::vector<Tile>& previousTiles)
{
    if (tiles.size() != previousTiles.size() || previous.isNull() || canvasSize_.width() <= 0)
        return;
    const std::vector<Slot> swapped = swappedTiles(tiles, previousTiles);
    if (swapped.empty() || swapped.size() > static_cast<std::size_t>(maxSwappedTiles))
        return;

    swap_->stop();
    swapLayers_.clear();
    const double p = previous.width() / canvasSize_.width();
    for (const Slot slot : swapped) {
        const Tile& tile = tiles[static_cast<std::size_t>(slot)];
        const QRect crop = QRectF(tile.rect.x() * p, tile.rect.y() * p, tile.rect.width() * p, tile.rect.height() * p)
                               .toAlignedRect()
                               .intersected(previous.rect());
        if (crop.isEmpty())
            continue;
        const QRectF rect = viewRect(tile);
        const double radius = rect.width() > 0 ? cornerRadius() * crop.width() / rect.width() : 0;
        swapLayers_.push_back({SharpTiles::withRoundedCorners(previous.copy(crop), radius), rect});
    }
    if (swapLayers_.empty())
        return;
    swapProgress_ = 0;
    const auto duration = ReducedMotion::shared().isReduced() ? reducedSwapDuration : swapDuration;
    swap_->setDuration(static_cast<int>(duration.count()));
    swap_->start();
}

// ---- Menus and screen readers ----

QMenu* PosterCanvasView::menuFor(QPointF widgetPoint)
{
    if (!pointerEnabled_)
        return nullptr;
    const auto slot = tileIndex(viewPoint(widgetPoint));
    if (!slot)
        return nullptr;
    onSelect(*slot);
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* replace = menu->addAction(ui::localized("Replace This Photo"));
    replace->setData(QVariant::fromValue<qint64>(*slot));
    QPointer<PosterCanvasView> self(this);
    connect(replace, &QAction::triggered, this, [self, replace] {
        if (self)
            self->onReplace(replace->data().value<qint64>());
    });
    return menu;
}

void PosterCanvasView::rebuildAccessibility()
{
    ++accessibilityGeneration_;
    if (QAccessible::isActive()) {
        QAccessibleEvent event(this, QAccessible::ObjectReorder);
        QAccessible::updateAccessibility(&event);
    }
}

// ---- Events ----

bool PosterCanvasView::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QPointF point = viewPoint(help->pos());
        const QString text = toolTipAt(point);
        if (text.isEmpty()) {
            QToolTip::hideText();
            event->ignore();
            return true;
        }
        // The tooltip stays while the pointer stays in its tile or band.
        QRectF area;
        if (const auto slot = tileIndex(point))
            area = viewRect(*slot);
        else
            for (const QRectF& band : textBands())
                if (contains(band, point))
                    area = band;
        QToolTip::showText(help->globalPos(), plainToolTip(text), this, widgetRect(area).toAlignedRect());
        return true;
    }
    return QWidget::event(event);
}

void PosterCanvasView::mouseMoveEvent(QMouseEvent* event)
{
    // Hover follows the pointer only in the active window.
    if (!isActiveWindow())
        return;
    const QPointF point = viewPoint(event->position());
    const auto slot = tileIndex(point);
    bool hand = false;
    if (!slot) {
        setHovered(std::nullopt);
        hand = pointerEnabled_ && inTextBand(point);
    } else {
        setHovered(slot);
        hand = pointerEnabled_;
    }
    if (hand != pointingHand_) {
        pointingHand_ = hand;
        if (hand)
            setCursor(Qt::PointingHandCursor);
        else
            unsetCursor();
    }
}

void PosterCanvasView::leaveEvent(QEvent* event)
{
    setHovered(std::nullopt);
    pointingHand_ = false;
    unsetCursor();
    QWidget::leaveEvent(event);
}

void PosterCanvasView::mousePressEvent(QMouseEvent* event)
{
    // Taken, so that its release comes here. A press starts a click of its own: whatever a double click
    // left behind is over.
    if (event->button() == Qt::LeftButton)
        ignoreRelease_ = false;
    event->accept();
}

void PosterCanvasView::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click: its release is not a click of its own.
    if (event->button() == Qt::LeftButton)
        ignoreRelease_ = true;
    event->accept();
}

void PosterCanvasView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    if (ignoreRelease_) {
        ignoreRelease_ = false;
        return;
    }
    if (!pointerEnabled_)
        return;
    setFocus(Qt::MouseFocusReason);
    const QPointF point = viewPoint(event->position());
    const auto slot = tileIndex(point);
    if (!slot && inTextBand(point)) {
        onEditText();
        return;
    }
    onSelect(slot);
}

void PosterCanvasView::contextMenuEvent(QContextMenuEvent* event)
{
    if (QMenu* menu = menuFor(event->pos()))
        menu->popup(event->globalPos());
    event->accept();
}

void PosterCanvasView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        onSelect(std::nullopt);
        return;
    }
    QWidget::keyPressEvent(event);
}

// ---- Drawing ----

void PosterCanvasView::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    const bool dark = Appearance::shared().isDark();
    // The ratio of what is painted on (the window's, or an image's when the view is drawn into one).
    const double ratio = painter.paintEngine()->paintDevice()->devicePixelRatio();
    paintRatio_ = ratio;
    const QRect dirty = event->rect();
    // What the images for the screen may hold grows with the screen: the tiles' images and their levels
    // five times its pixels (a level has up to four times the pixels of its tile on screen), the
    // preview's pictures twice.
    const qsizetype screenBytes = qsizetype{4} * static_cast<qsizetype>(width() * ratio) * static_cast<qsizetype>(height() * ratio);
    sharpTiles_->setBudget(std::max(SharpTiles::byteBudget, 5 * screenBytes));
    posterPictures_->setBudget(std::max(PosterPictures::byteBudget, 2 * screenBytes));

    const QRectF poster = widgetRect(bounds());
    // The backdrop where the preview leaves it uncovered: an opaque preview paints every pixel under it
    // (whole points of it: the edge pixels it only partly covers get the backdrop first).
    if (!image_.isNull() && !image_.hasAlphaChannel() && image_.width() > 0) {
        const QRectF preview = widgetRect(
            QRectF(0, 0, fittedSize_.width(), image_.height() * fittedSize_.width() / image_.width()).intersected(bounds()));
        const QRect covered(QPoint(static_cast<int>(std::ceil(preview.left())), static_cast<int>(std::ceil(preview.top()))),
                            QPoint(static_cast<int>(std::floor(preview.right())) - 1,
                                   static_cast<int>(std::floor(preview.bottom())) - 1));
        for (const QRect& part : QRegion(dirty).subtracted(QRegion(covered)))
            painter.fillRect(part, Look::backdrop.resolved(dark));
    } else {
        painter.fillRect(dirty, Look::backdrop.resolved(dark));
    }
    if (poster.adjusted(-Look::shadowBlur * 2, -Look::shadowBlur * 2, Look::shadowBlur * 2, Look::shadowBlur * 2 + Look::shadowOffset)
            .intersects(dirty))
        paintShadow(painter, poster.translated(0, Look::shadowOffset), ratio);

    const QRectF exposed = QRectF(viewPoint(dirty.topLeft()), QSizeF(dirty.size()) / magnification_);
    if (image_.isNull()) {
        painter.translate(origin_);
        painter.scale(magnification_, magnification_);
        painter.fillRect(bounds(), Look::emptySurface.resolved(dark));
        return;
    }
    painter.translate(origin_);
    painter.scale(magnification_, magnification_);
    paintPoster(painter, exposed.intersected(bounds()), ratio);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintBorder(painter, dark, ratio);
    paintOutlines(painter, dark);
    paintSwapLayers(painter);
}

void PosterCanvasView::paintPoster(QPainter& painter, const QRectF& exposed, double ratio)
{
    if (exposed.isEmpty())
        return;
    // The exposed part in the device's pixels from the poster's top-left corner, and the pieces of the
    // poster's picture at this zoom that cover it.
    const PosterPictures::Level level = pictureLevel(ratio);
    const double devicePerUnit = magnification_ * ratio;
    const auto inView = [devicePerUnit](const QRect& device) {
        return QRectF(QPointF(device.topLeft()) / devicePerUnit, QSizeF(device.size()) / devicePerUnit);
    };
    const QRect part = QRectF(exposed.topLeft() * devicePerUnit, exposed.size() * devicePerUnit).toAlignedRect();
    const std::vector<QRect> pieces = PosterPictures::pieces(level, part);
    // While tiles' images are still coming, a piece that lacks some is not made again at each one: the
    // tiles are drawn over it until they are all there (this frame's own requests not counted).
    const bool tilesSettled = sharpTiles_->decoding() == 0 && sharpTiles_->waiting() == 0;
    // The whole tiles drawn from their own images, over the whole of those pieces: a piece is made with
    // every one of them laid over it (an image that stands in for a tile's own too, until that comes).
    QRectF covered = exposed;
    for (const QRect& piece : pieces)
        covered |= inView(piece);
    const std::vector<SharpDraw> sharp =
        drawsSharpTiles(ratio) ? sharpDraws(covered.intersected(bounds()), ratio) : std::vector<SharpDraw>();
    const QPoint poster = posterOnDevice(ratio);

    // Each piece as it shows: its picture; else pictures of the zoom before, scaled; else the preview.
    struct Shown {
        QRect piece;  // in the device's pixels of the widget
        const QImage* picture = nullptr;
        std::vector<PosterPictures::StandIn> standIns;
        bool tilesLaid = false;  // the tiles' images are in what shows
    };
    std::vector<Shown> shown;
    QRectF fromPreview;
    for (const QRect& piece : pieces) {
        std::vector<PosterPictures::Overlay> overlays;
        for (const SharpDraw& draw : sharp)
            if (draw.device.translated(-poster).intersects(piece))
                overlays.push_back({draw.device.translated(-poster), *draw.image});
        const PosterPictures::Held held = posterPictures_->picture(level, piece, overlays, tilesSettled);
        Shown showing{piece.translated(poster), held.picture, {}, held.complete};
        if (held.picture == nullptr) {
            showing.standIns = posterPictures_->standIns(level, piece.intersected(part));
            showing.tilesLaid = !showing.standIns.empty() &&
                                std::all_of(showing.standIns.begin(), showing.standIns.end(),
                                            [](const PosterPictures::StandIn& standIn) { return standIn.tilesLaid; });
            if (showing.standIns.empty())
                fromPreview |= inView(piece);
        }
        shown.push_back(std::move(showing));
    }

    const QRectF painted = pieces.empty() ? exposed : fromPreview.intersected(exposed);
    if (!painted.isEmpty()) {
        // Whole preview pixels, and the view rectangle they cover.
        const double pixelsPerUnit = image_.width() / fittedSize_.width();
        const QRect source = QRectF(painted.topLeft() * pixelsPerUnit, painted.size() * pixelsPerUnit)
                                 .toAlignedRect()
                                 .adjusted(-1, -1, 1, 1)
                                 .intersected(image_.rect());
        if (!source.isEmpty()) {
            const QRectF target(QPointF(source.topLeft()) / pixelsPerUnit, QSizeF(source.size()) / pixelsPerUnit);
            painter.save();
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(target, image_, source);
            painter.restore();
        }
    }

    // In device pixels. Pictures of this zoom are copied pixel for pixel (a painter that scaled, or
    // smoothed, would resample them); those that stand in are scaled without smoothing, which keeps the
    // frame fast, and show only until this zoom's own are made.
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    const QRect exposedDevice = onDevice(widgetRect(exposed), ratio);
    // Each picture that stands in once (it may stand in for several pieces), under this zoom's own.
    std::vector<const PosterPictures::StandIn*> standIns;
    for (const Shown& piece : shown)
        for (const PosterPictures::StandIn& standIn : piece.standIns)
            if (std::none_of(standIns.begin(), standIns.end(),
                             [&standIn](const PosterPictures::StandIn* other) { return other->picture == standIn.picture; }))
                standIns.push_back(&standIn);
    for (const PosterPictures::StandIn* standIn : standIns)
        painter.drawImage(standIn->rect.translated(poster), *standIn->picture);
    for (const Shown& piece : shown)
        if (piece.picture != nullptr)
            painter.drawImage(piece.piece.topLeft(), *piece.picture);
    // A tile's own image where what shows does not have it (yet): the image of its size copied, or the
    // one that stands in for it scaled.
    for (const SharpDraw& draw : sharp) {
        if (!draw.device.intersects(exposedDevice))
            continue;
        for (const Shown& piece : shown) {
            if (piece.tilesLaid || !piece.piece.intersects(draw.device))
                continue;
            const QRect inPiece = piece.piece.intersected(draw.device);
            if (draw.exact) {
                painter.drawImage(inPiece.topLeft(), *draw.image, inPiece.translated(-draw.device.topLeft()));
            } else {
                const double across = double(draw.image->width()) / draw.device.width();
                const double down = double(draw.image->height()) / draw.device.height();
                const QRectF source((inPiece.left() - draw.device.left()) * across, (inPiece.top() - draw.device.top()) * down,
                                    inPiece.width() * across, inPiece.height() * down);
                painter.drawImage(QRectF(inPiece), *draw.image, source);
            }
        }
    }
    painter.restore();
}

PosterPictures::Level PosterCanvasView::pictureLevel(double ratio) const
{
    return {fittedSize_, magnification_, ratio};
}

std::vector<PosterCanvasView::SharpDraw> PosterCanvasView::sharpDraws(const QRectF& exposed, double ratio)
{
    std::vector<SharpDraw> draws;
    const double radiusShare = cornerRadius();
    for (const Tile& tile : tiles_) {
        if (!tile.whole)
            continue;
        const QRectF rect = viewRect(tile);
        if (!rect.intersects(exposed) || rect.width() <= 0 || rect.height() <= 0)
            continue;
        const QRect device = deviceRect(rect, ratio);
        if (device.isEmpty())
            continue;
        if (const QImage* drawn = sharpTiles_->drawn(tile.id, device.size())) {
            draws.push_back({device, drawn, true});
            continue;
        }
        sharpTiles_->request({tile.id, SharpTiles::sizeClass(device.width()), rect.height() / rect.width(),
                              radiusShare / rect.width(), device.size()});
        // Until its image of this size is there, a tile shows the one held nearest in size, or keeps the
        // preview's pixels.
        if (const QImage* standIn = sharpTiles_->standIn(tile.id, device.size()))
            draws.push_back({device, standIn, false});
    }
    return draws;
}

void PosterCanvasView::paintShadow(QPainter& painter, const QRectF& shape, double ratio)
{
    if (!shadow_ || shadow_->devicePixelRatio() != ratio)
        shadow_ = std::make_unique<SoftShadow::RectangleShadow>(Look::shadowBlur, Look::shadowOpacity, ratio);
    const double reach = SoftShadow::reach(Look::shadowBlur);
    // Strips are made for a size seen twice in a row: not for the first frame, nor for every step of a
    // window being resized.
    const bool sameSize = shadowSizeSeen_ == shape.size();
    shadowSizeSeen_ = shape.size();
    const bool stripsHeld = shadowStripsSize_ == shape.size() && shadowStripsRatio_ == ratio;
    if (magnification_ != 1 || !onWholePixels(shape, ratio) || !onWholePixels(QRectF(0, 0, reach, reach), ratio) ||
        (!stripsHeld && !sameSize)) {
        shadow_->paintAround(painter, shape);
        return;
    }
    // The poster fitted, all of its shadow in view, on whole device pixels: the shadow is copied from
    // four strips along the poster's edges, made once for its size (the painter stretches the shadow's
    // edges row by row, which a copy does not). In the strips' space the shape's corner is at (reach,
    // reach); everything the shadow paints lies within reach of the shape's edges.
    const double width = shape.width();
    const double height = shape.height();
    const std::array<QRectF, 4> strips{
        QRectF(0, 0, width + 2 * reach, 2 * reach),                     // top, with its corners
        QRectF(0, height, width + 2 * reach, 2 * reach),                // bottom, with its corners
        QRectF(0, 2 * reach, 2 * reach, std::max(0.0, height - 2 * reach)),      // left
        QRectF(width, 2 * reach, 2 * reach, std::max(0.0, height - 2 * reach)),  // right
    };
    if (!stripsHeld) {
        for (std::size_t index = 0; index < strips.size(); ++index) {
            QImage strip = QImage(onDevice(strips[index], ratio).size(), QImage::Format_ARGB32_Premultiplied);
            strip.fill(Qt::transparent);
            if (!strip.isNull()) {
                QPainter stripPainter(&strip);
                stripPainter.scale(ratio, ratio);
                stripPainter.translate(-strips[index].topLeft());
                shadow_->paintAround(stripPainter, QRectF(reach, reach, width, height));
            }
            shadowStrips_[index] = std::move(strip);
        }
        shadowStripsSize_ = shape.size();
        shadowStripsRatio_ = ratio;
    }
    const QPointF corner = shape.topLeft() - QPointF(reach, reach);
    painter.save();
    painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    for (std::size_t index = 0; index < strips.size(); ++index)
        if (!shadowStrips_[index].isNull())
            painter.drawImage(onDevice(strips[index].translated(corner), ratio).topLeft(), shadowStrips_[index]);
    painter.restore();
}

void PosterCanvasView::paintBorder(QPainter& painter, bool dark, double ratio)
{
    const double m = magnification_;
    const QRectF poster = widgetRect(bounds());
    const double width = Look::borderWidth * ratio;
    if (onWholePixels(poster, ratio) && std::abs(width - std::round(width)) < 1e-6) {
        // On whole device pixels the border is four plain bands: the same pixels as the stroke. The
        // painter fills a translucent band row by row, so the upright ones are copied from a picture.
        const QRect outer = onDevice(poster, ratio);
        const int band = static_cast<int>(std::lround(width));
        const QColor colour = Look::border(dark);
        const QSize side(band, std::max(0, outer.height() - 2 * band));
        if (borderSide_.size() != side || borderSideColour_ != colour) {
            borderSide_ = QImage(side, QImage::Format_ARGB32_Premultiplied);
            borderSide_.fill(colour);
            borderSideColour_ = colour;
        }
        painter.save();
        painter.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
        painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
        painter.fillRect(QRect(outer.left(), outer.top(), outer.width(), band), colour);
        painter.fillRect(QRect(outer.left(), outer.bottom() + 1 - band, outer.width(), band), colour);
        if (!borderSide_.isNull()) {
            painter.drawImage(QPoint(outer.left(), outer.top() + band), borderSide_);
            painter.drawImage(QPoint(outer.right() + 1 - band, outer.top() + band), borderSide_);
        }
        painter.restore();
        return;
    }
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const double inset = Look::borderWidth / 2 / m;
    painter.setPen(strokePen(Look::border(dark), Look::borderWidth / m));
    painter.drawRect(bounds().adjusted(inset, inset, -inset, -inset));
}

void PosterCanvasView::paintOutlines(QPainter& painter, bool dark) const
{
    const double m = magnification_;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);

    if (validSlot(hovered_) && hovered_ != selected_ && pointerEnabled_) {
        const double grow = Look::hoverGrowth;  // a fixed view unit, whatever the zoom
        painter.setPen(strokePen(Look::hoverOutline.resolved(dark), Look::hoverWidth / m));
        painter.drawRect(viewRect(*hovered_).adjusted(-grow, -grow, grow, grow));
    }
    if (validSlot(selected_)) {
        const QRectF rect = viewRect(*selected_);
        for (const Look::Stroke& stroke : Look::selectionStrokes) {
            const double grow = stroke.growth / m;
            painter.setPen(strokePen(stroke.colour.resolved(dark), stroke.width / m));
            painter.drawRect(rect.adjusted(-grow, -grow, grow, grow));
        }
    }
}

void PosterCanvasView::paintSwapLayers(QPainter& painter) const
{
    if (swapLayers_.empty())
        return;
    const double progress = swapProgress_;
    const double shrink = 1 + (swapScale - 1) * progress;
    painter.setOpacity(1 - progress);
    for (const SwapLayer& layer : swapLayers_) {
        const QPointF centre = layer.rect.center();
        const QSizeF size = layer.rect.size() * shrink;
        painter.drawImage(QRectF(centre - QPointF(size.width() / 2, size.height() / 2), size), layer.image);
    }
    painter.setOpacity(1);
}

}  // namespace rirazovar
