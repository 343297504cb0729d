#pragma once
// The painted poster: the preview at the zoom of its scroll view, whole tiles replaced by their own
// sharper images once the zoom outruns the preview, the outlines of the hovered and the selected tile,
// and the old photos of a swap fading out over the new preview. Clicks, the context menu, Escape,
// tooltips and screen readers answer per tile, and per text band (where the poster's name and caption
// stand).
//
// The view is the viewport of a FittingScrollView, which places it: the poster is `fittedSize()` view
// units large (the document's size at magnification 1) and drawn `magnification()` times larger with
// its top-left corner at `origin()` in the widget. Every length of the look is in view units, divided by
// the magnification where it must keep its width on screen; one painter transform maps view units to
// the widget.
//
// Performance: a paint reads no file, decodes nothing and, once the pictures of its zoom are made,
// scales nothing: it copies, in device pixels, the poster's pictures at this zoom (PosterPictures: the
// preview with the tiles' own images laid in) and the tiles' images of their size on screen
// (SharpTiles), all made off the GUI thread; what is not made yet stands in from what is at hand (the
// pictures of the zoom before, a tile's image of another size, the preview itself). The fitted poster's
// shadow and border are copied from strips. Panning moves pixels and paints the strip uncovered; hover
// and selection repaint only their outlines; the tile under a point is found in a grid made when the
// tiles change.
#include <QColor>
#include <QEasingCurve>
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/studio/canvas/poster_canvas.h"
#include "app/studio/canvas/poster_pictures.h"
#include "app/studio/canvas/tile_grid.h"

class QMenu;
class QVariantAnimation;

namespace rirazovar {

class SharpTiles;

namespace SoftShadow {
class RectangleShadow;
}

// The timing of the platform's ease-in-ease-out, for the canvas's swaps and zooms.
[[nodiscard]] QEasingCurve easeInEaseOut();

class PosterCanvasView : public QWidget {
    Q_OBJECT
public:
    using Tile = PosterCanvas::Tile;
    using Slot = PosterCanvas::Slot;

    // The preview gives way to the tiles' own images once it would be enlarged by more than a quarter.
    static constexpr double sharpThreshold = 1.25;
    // A swap of more photos than this is a new mosaic, not a swap: nothing fades.
    static constexpr int maxSwappedTiles = 8;
    static constexpr std::chrono::milliseconds swapDuration{550};
    static constexpr std::chrono::milliseconds reducedSwapDuration{10};
    // What the old photo shrinks to as it fades.
    static constexpr double swapScale = 0.82;
    // The canvas height the text bands are placed against.
    static constexpr double bandCanvasHeight = 1697;

    explicit PosterCanvasView(QWidget* parent = nullptr);
    ~PosterCanvasView() override;

    // --- Inputs ---

    [[nodiscard]] const QImage& image() const { return image_; }
    // A new preview; the tiles shown now become the ones that go with it.
    void setImage(QImage image);
    // The tiles that were shown when the preview arrived.
    [[nodiscard]] const std::vector<Tile>& imageTiles() const { return imageTiles_; }
    [[nodiscard]] QSizeF canvasSize() const { return canvasSize_; }
    void setCanvasSize(QSizeF size);
    [[nodiscard]] const std::vector<Tile>& tiles() const { return tiles_; }
    // New tiles clear the hover and renew what screen readers see.
    void setTiles(std::vector<Tile> tiles);
    [[nodiscard]] const std::optional<ProjectStore>& tileFolder() const { return tileFolder_; }
    void setTileFolder(std::optional<ProjectStore> folder);
    [[nodiscard]] std::optional<Slot> selected() const { return selected_; }
    void setSelected(std::optional<Slot> slot);
    [[nodiscard]] std::optional<Slot> hovered() const { return hovered_; }
    // Whether clicks, context menus and hover feedback act (tooltips, Escape and screen readers always do).
    [[nodiscard]] bool pointerEnabled() const { return pointerEnabled_; }
    void setPointerEnabled(bool enabled);

    std::function<void(std::optional<Slot>)> onSelect = [](std::optional<Slot>) {};
    std::function<void(Slot)> onReplace = [](Slot) {};
    std::function<void()> onEditText = [] {};

    // --- Geometry, in view units unless said otherwise ---

    // The poster's size at magnification 1; set by the scroll view's fit.
    [[nodiscard]] QSizeF fittedSize() const { return fittedSize_; }
    // Renews what screen readers see when the size changes.
    void setFittedSize(QSizeF size);
    [[nodiscard]] QRectF bounds() const { return {QPointF(0, 0), fittedSize_}; }
    // View units per canvas pixel.
    [[nodiscard]] double scale() const;
    [[nodiscard]] QRectF viewRect(const Tile& tile) const;
    [[nodiscard]] QRectF viewRect(Slot slot) const;
    // The first tile, in tile order, under the point; none when no tile is.
    [[nodiscard]] std::optional<Slot> tileIndex(QPointF viewPoint) const;
    // Where the poster's name (first) and caption (second) stand.
    [[nodiscard]] std::array<QRectF, 2> textBands() const;
    [[nodiscard]] bool inTextBand(QPointF viewPoint) const;
    // A tile's label, the text bands' hint, or the empty text.
    [[nodiscard]] QString toolTipAt(QPointF viewPoint) const;

    // Where the scroll view shows the poster: its top-left corner in the widget, and the magnification.
    // Repaints nothing: the scroll view decides what to repaint.
    void setPlacement(QPointF origin, double magnification);
    [[nodiscard]] QPointF origin() const { return origin_; }
    [[nodiscard]] double magnification() const { return magnification_; }
    [[nodiscard]] QPointF viewPoint(QPointF widgetPoint) const;
    [[nodiscard]] QRectF widgetRect(const QRectF& viewRect) const;

    // --- Sharp tiles ---

    // Device pixels per canvas pixel that the zoom shows, and that the preview has.
    [[nodiscard]] double neededDensity(double devicePixelRatio) const;
    [[nodiscard]] double availableDensity() const;
    // Whether whole tiles are drawn from their own images at this ratio.
    [[nodiscard]] bool drawsSharpTiles(double devicePixelRatio) const;
    [[nodiscard]] SharpTiles& sharpTiles() const { return *sharpTiles_; }
    // The preview at the density the screen shows it.
    [[nodiscard]] PosterPictures& posterPictures() const { return *posterPictures_; }

    // --- Swaps ---

    // The slots present in both lists whose photo changed while their rectangle stayed.
    [[nodiscard]] static std::vector<Slot> swappedTiles(const std::vector<Tile>& tiles, const std::vector<Tile>& previous);
    // Fades the old photos of the tiles swapped in place out of the previous preview, over the new one:
    // only for lists of one length and 1 to 8 swapped tiles.
    void animateSwap(const QImage& previous, const std::vector<Tile>& tiles, const std::vector<Tile>& previousTiles);
    [[nodiscard]] int swapLayerCount() const { return static_cast<int>(swapLayers_.size()); }
    [[nodiscard]] QVariantAnimation* swapAnimation() const { return swap_; }

    // --- Menus and screen readers ---

    // The context menu for a point of the widget: none unless the pointer acts and a tile lies there;
    // the tile is selected first. The menu goes when it closes.
    [[nodiscard]] QMenu* menuFor(QPointF widgetPoint);
    // Counted up whenever the tiles or the fitted size change: screen readers' elements are made again.
    [[nodiscard]] std::int64_t accessibilityGeneration() const { return accessibilityGeneration_; }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    struct SwapLayer {
        QImage image;  // the old photo, its corners rounded
        QRectF rect;   // view units
    };

    void rebuildAccessibility();
    void setHovered(std::optional<Slot> slot);
    void updateOutline(std::optional<Slot> slot, double reach);
    [[nodiscard]] double cornerRadius() const;
    [[nodiscard]] bool validSlot(std::optional<Slot> slot) const;

    // A whole tile drawn from its own image, in device pixels: the image of its size, or one that stands
    // in for it.
    struct SharpDraw {
        QRect device;
        const QImage* image;
        bool exact;
    };
    // The poster's top-left corner on the device painted on, and a view rectangle there, edges on whole
    // pixels.
    [[nodiscard]] QPoint posterOnDevice(double ratio) const;
    [[nodiscard]] QRect deviceRect(const QRectF& viewRect, double ratio) const;
    // The preview and the whole tiles drawn from their own images.
    void paintPoster(QPainter& painter, const QRectF& exposed, double ratio);
    [[nodiscard]] PosterPictures::Level pictureLevel(double ratio) const;
    // The sharp images held for the whole tiles in the exposed part; asks for those missing.
    [[nodiscard]] std::vector<SharpDraw> sharpDraws(const QRectF& exposed, double ratio);
    void paintShadow(QPainter& painter, const QRectF& shape, double ratio);
    void paintBorder(QPainter& painter, bool dark, double ratio);
    // The hovered and the selected tile's outlines.
    void paintOutlines(QPainter& painter, bool dark) const;
    void paintSwapLayers(QPainter& painter) const;
    [[nodiscard]] bool wantsSharp(const std::string& id, int sizeClass) const;
    [[nodiscard]] bool showsSharp(const std::string& id, QSize pixels) const;
    void sharpTileArrived(const QString& id);

    QImage image_;
    std::vector<Tile> imageTiles_;
    QSizeF canvasSize_{PosterCanvas::defaultWidth, PosterCanvas::defaultHeight};
    std::vector<Tile> tiles_;
    TileGrid grid_;
    std::unordered_map<std::string, std::vector<Slot>> slotsByID_;
    std::optional<ProjectStore> tileFolder_;
    std::optional<Slot> selected_;
    std::optional<Slot> hovered_;
    bool pointerEnabled_ = true;
    bool pointingHand_ = false;
    bool ignoreRelease_ = false;

    QSizeF fittedSize_{100, 70};
    QPointF origin_;
    double magnification_ = 1;
    double paintRatio_ = 1;  // the device pixel ratio of the last paint

    std::unique_ptr<SharpTiles> sharpTiles_;
    std::unique_ptr<PosterPictures> posterPictures_;
    std::unique_ptr<SoftShadow::RectangleShadow> shadow_;
    // The shadow along the poster's top, bottom, left and right edges, for a poster size and ratio; an
    // upright side of the border.
    std::array<QImage, 4> shadowStrips_;
    QSizeF shadowStripsSize_;
    QSizeF shadowSizeSeen_;  // of the shadow painted last
    double shadowStripsRatio_ = 0;
    QImage borderSide_;
    QColor borderSideColour_;

    std::vector<SwapLayer> swapLayers_;
    QVariantAnimation* swap_ = nullptr;
    double swapProgress_ = 0;

    std::int64_t accessibilityGeneration_ = 0;
};

}  // namespace rirazovar
