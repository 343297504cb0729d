#pragma once
// The poster compositor: background, the occasion's silhouette, the lettering and every photo tile
// with rounded corners (cut to the occasion's outline in the filled style), painted into one RGB
// canvas. Tiles are loaded in parallel batches and laid in layout order.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

#include "engine/composition/grid.h"
#include "engine/composition/layout_fonts.h"
#include "engine/composition/poster_colours.h"
#include "engine/composition/tile_loading.h"
#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"
#include "engine/project/poster_tables.h"
#include "engine/project/text_style.h"

namespace rirazovar::Renderer {

// Everything the compositor paints from.
struct Composition {
    std::int64_t width = 0;  // output size in pixels
    std::int64_t height = 0;
    std::int64_t canvasWidth = 0;  // the preview canvas, the space of the cells
    std::int64_t canvasHeight = 0;
    PosterColours colours;  // background, lettering ink, shape and the small line's accent
    std::optional<PillowImage> numberMask;  // at the output size; shown in the shape colour
    std::optional<PillowImage> bandMask;    // any height; finds the lettering band of a style
    JSON posterText;                        // "title", "caption" and "years"
    Layout::Fonts fonts;                    // the typography's fonts, for lettering without a style
    std::optional<TextStyle> textStyle;
    std::filesystem::path assets;
    std::vector<std::pair<Layout::Cell, JSON>> placed;  // in layout order
    std::vector<std::pair<Layout::Cell, JSON>> fills;   // the filled style's rim; no records
    std::optional<PillowImage> clipMask;                // at the output size, in the filled style
};

struct Composed {
    PillowImage image;
    // One {"x", "y", "w", "h", "id"} per placed cell in layout order, in preview canvas units.
    std::vector<JSON> placements;
};

// The tile of a cell: its rectangle in output pixels, each of x, y, w and h scaled from the canvas
// to the output by itself and rounded to the nearest integer, halves to even, so neighbours may
// overlap or part by one pixel. compose asks the loader for tiles of exactly this size: whoever
// prepares tiles ahead of it sizes them with this function.
[[nodiscard]] TileWork tileWork(std::string id, const Layout::Cell& cell, Engine::Size output, Engine::Size canvas);

// Told on the compositing thread that the canvas rows above `rows` are final: nothing draws on them
// any more. Other threads may read those rows from then on, until the returned image is written to;
// the canvas is the returned image, so it must not be copied before compose returns. When compose
// fails it is told once more, with rows −1, before the canvas goes away: from its return on nothing
// may read the canvas.
using FinishedRows = std::function<void(const PillowImage& canvas, std::int64_t rows)>;

// The tile loads run in batches of twice the processor count; at most one batch of decoded tiles is
// held at a time. The batches go down the poster, so that its rows become final from the top while
// later tiles still load; of two tiles that share a pixel the earlier in the list is always laid
// first, so the poster is the same as if the tiles were laid in list order. A lettering error ends the
// call before any tile is loaded; a tile error ends it with the error of the first failing tile in
// list order.
[[nodiscard]] Composed compose(const Composition& composition, const TileLoader& loader,
                               const FinishedRows& finished = {});

}  // namespace rirazovar::Renderer
