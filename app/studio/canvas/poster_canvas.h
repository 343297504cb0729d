#pragma once
// The poster on its zoomable canvas: everything the poster view hands the canvas (the preview, the
// canvas size, the tiles, the selection, whether the pointer acts, and what a click does), and the
// step that pushes a new set of these into the canvas of a scroll view.
#include <QImage>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/project/project_store.h"

namespace rirazovar {

class FittingScrollView;

struct PosterCanvas {
    // One tile of the poster.
    struct Tile {
        std::string id;      // the photo in the tile; empty when the layout names none
        QRectF rect;         // in canvas pixels of the layout's preview canvas, origin top-left, y down
        QString label;       // the tile's description, for tooltips and screen readers
        bool whole = false;  // the tile lies wholly inside the shape of the poster's number or word
        friend bool operator==(const Tile&, const Tile&) = default;
    };
    // A tile's index in the layout's "tiles".
    using Slot = std::int64_t;

    // The layout's canvas when its size is not known.
    static constexpr double defaultWidth = 2400;
    static constexpr double defaultHeight = 1697;

    QImage image;  // the preview of the poster; null while none is loaded
    QSizeF canvasSize{defaultWidth, defaultHeight};
    std::vector<Tile> tiles;  // in layout order: the index of a tile is its slot
    // The project whose data/tiles folder holds one "<id>.jpg" per photo; none, no sharp tiles.
    std::optional<ProjectStore> tileFolder;
    std::optional<Slot> selected;
    bool enabled = true;  // clicks, context menus and hover feedback act
    std::function<void(std::optional<Slot>)> onSelect;  // a slot was clicked, or none to clear the selection
    std::function<void(Slot)> onReplace;                // "Replace This Photo" was chosen for a slot
    std::function<void()> onEditText;                    // a text band of the poster was clicked

    // Pushes these inputs into the scroll view's canvas: the callbacks and the pointer switch, the canvas
    // size (a width of 0 keeps the one before), the tile folder and the selection; new tiles clear the
    // hover and renew what screen readers see; a new image (another picture, not an equal one) replaces
    // the preview, and fades the photos swapped in place out of the one before. Then the canvas is fitted
    // to the scroll view again.
    void update(FittingScrollView& scroll) const;
};

}  // namespace rirazovar
