#include "app/studio/canvas/poster_canvas.h"

#include "app/studio/canvas/fitting_scroll_view.h"
#include "app/studio/canvas/poster_canvas_view.h"

namespace rirazovar {

void PosterCanvas::update(FittingScrollView& scroll) const
{
    PosterCanvasView& canvas = scroll.canvas();
    // What clicks do, and whether the pointer acts.
    canvas.onSelect = onSelect ? onSelect : [](std::optional<Slot>) {};
    canvas.onReplace = onReplace ? onReplace : [](Slot) {};
    canvas.onEditText = onEditText ? onEditText : [] {};
    canvas.setPointerEnabled(enabled);
    // The very picture shown already (a copy shares it), not an equal one.
    const bool sameImage = image.cacheKey() == canvas.image().cacheKey();
    // A canvas without width keeps the size it had.
    if (canvasSize.width() > 0)
        canvas.setCanvasSize(canvasSize);
    canvas.setTileFolder(tileFolder);
    canvas.setSelected(selected);
    // New tiles clear the hover and renew what screen readers see.
    if (tiles != canvas.tiles())
        canvas.setTiles(tiles);
    // A new preview; the photos swapped in place fade out of the one before. The tiles to compare
    // with are those shown when that preview arrived: the new tiles come with the new layout, before its
    // preview has been read.
    if (!sameImage) {
        const QImage previous = canvas.image();
        const std::vector<Tile> previousTiles = canvas.imageTiles();
        canvas.setImage(image);
        if (!previous.isNull() && !image.isNull() && image.width() > 0)
            canvas.animateSwap(previous, tiles, previousTiles);
    }
    // Every setter above repainted what it changed.
    scroll.fit();
}

}  // namespace rirazovar
