#pragma once
// The mosaic tab's content: the poster's current preview on the zoomable canvas, with the zoom bar over
// its bottom-leading corner; a placeholder instead of the canvas while the project cannot be read and no
// preview has been loaded. The canvas's inputs come from the session's published layout, manifest,
// settings, selection, job and load error, derived when those publish (once per turn of the event
// loop), never at a paint; its clicks select tiles, its menu replaces a tile, its text bands open the
// wording.
//
// Off the GUI thread: reading the preview (a newer preview path discards an older read's answer) and
// the whole-tile test, which renders the poster's mask the first time; until it answers, every tile
// counts as not whole.
#include <QImage>
#include <QPointer>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/studio/canvas/poster_canvas.h"
#include "engine/core/json.h"

namespace rirazovar {

class CanvasZoom;
class FittingScrollView;
class Placeholder;
class PosterCanvasView;
class StudioSession;
class ZoomBar;

class PosterView : public QWidget {
    Q_OBJECT
public:
    explicit PosterView(StudioSession& session, QWidget* parent = nullptr);
    ~PosterView() override;

    [[nodiscard]] CanvasZoom& zoom() const { return *zoom_; }
    [[nodiscard]] FittingScrollView& scroll() const { return *scroll_; }
    [[nodiscard]] PosterCanvasView& canvas() const;
    [[nodiscard]] ZoomBar& zoomBar() const { return *zoomBar_; }
    // Shown instead of the canvas while the project cannot be read and no preview is loaded; none else.
    [[nodiscard]] Placeholder* placeholder() const { return placeholder_; }
    // What the canvas was last given.
    [[nodiscard]] const PosterCanvas& inputs() const { return inputs_; }
    // Whether the tiles' whole flags are still awaited.
    [[nodiscard]] bool awaitingWholeTiles() const { return wholeAwaited_; }

    // Reads what the session published now instead of at the end of this turn of the event loop.
    void sync();

    // --- What the canvas is given, from the session's documents ---

    // The layout's "width" and "height" when they are numbers, else 2400 and 1697.
    [[nodiscard]] static QSizeF canvasSize(const JSON& layout);
    // One tile per element of the layout's "tiles", in order, described with the manifest's records (the
    // first record of an id counts); a tile is whole by its flag, and whole when the flags end before it.
    [[nodiscard]] static std::vector<PosterCanvas::Tile> tiles(const JSON& layout, const JSON& manifest,
                                                               const std::vector<bool>& whole);
    // "Photo 3, 14 Jul 2021", with " · ♥ Favorite" for a favourite; the date unknown without a record.
    [[nodiscard]] static QString tileLabel(std::int64_t number, const JSON* record);
    // "Anna’s mosaic, photographs forming 30": what screen readers call the canvas.
    [[nodiscard]] static QString canvasLabel(const JSON& settings, const QString& occasion);
    // {"slot": the slot, "layout_id": the layout's "id" as it is, or null}: the engine chooses the photo.
    [[nodiscard]] static JSON replacePayload(PosterCanvas::Slot slot, const JSON& layout);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void scheduleSync();
    void loadPreview();
    void awaitWholeTiles();
    void showContent();
    void place();

    QPointer<StudioSession> session_;
    CanvasZoom* zoom_;
    FittingScrollView* scroll_;
    ZoomBar* zoomBar_;
    Placeholder* placeholder_ = nullptr;

    PosterCanvas inputs_;
    std::vector<bool> whole_;
    bool syncScheduled_ = false;
    bool layoutChanged_ = true;
    bool manifestChanged_ = true;
    bool settingsChanged_ = true;

    std::optional<std::string> previewKey_;
    bool previewKnown_ = false;
    std::int64_t previewGeneration_ = 0;
    std::int64_t wholeGeneration_ = 0;
    bool wholeAwaited_ = false;
};

}  // namespace rirazovar
