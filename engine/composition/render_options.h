#pragma once
// The options that steer one render: the look, the tile count asked for, the photos kept out or held
// in, a stored layout to reproduce, the output size, the run written to and whether it becomes the
// current layout. Callers start from the defaults and set what they need.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/composition/tile_loading.h"
#include "engine/core/json.h"

namespace rirazovar::Renderer {

struct Options {
    // The tiles asked for; a new layout seeks a grid for at most the available photos.
    std::int64_t target = 240;
    // "open" or "filled"; none is "filled". A fixed layout's own "grid" decides instead.
    std::optional<std::string> mosaicStyle;
    // Records the style used as "mosaic_style" in the layout document.
    bool recordMosaicStyle = false;
    // A palette name; one the palette table does not hold renders as "ivory".
    std::string palette = "ivory";
    // A requested background colour; when it reads as a colour the colours are derived from it.
    std::optional<std::string> background;
    // The lettering style's id; the caption style and text scale apply only with it.
    std::optional<std::string> textStyle;
    std::optional<std::string> captionStyle;
    std::optional<double> textScale;
    // Photo ids never placed in a new layout.
    std::vector<std::string> excluded;
    // Render at the paper's size at 300 ppi and write the print PNG; else at the preview canvas.
    bool printSize = false;
    // Draw a preview's tiles from the smallest stored pictures that still cover its cells (the
    // thumbnails, or the tiles decoded at a smaller scale), for a preview nobody looks at closely;
    // a print always draws from its full tiles.
    bool smallTiles = false;
    // The run folder output/<run>/ and the document's "id".
    std::string run = "trial";
    // A stored layout document to reproduce tile for tile.
    std::optional<JSON> fixedLayout;
    // None takes the fixed layout's value, else the default ("A2", no pins, shape shown, landscape).
    std::optional<std::string> paper;
    std::optional<std::vector<std::string>> pinnedIDs;
    std::optional<bool> showNumberBackground;
    std::optional<std::string> orientation;
    // Also write the document to output/current.json.
    bool publish = true;
    // The project settings to use; none reads them from the project.
    std::optional<JSON> settings;
    // Shared, not copied; may be called from several threads at once.
    Progress progress;

    // Copies the look of a layout document: style, whether it is recorded, palette, background,
    // lettering and caption style, text scale. Unknown or ill-typed values become the defaults.
    void takeLook(const JSON& layout);

    // The options that render a stored layout document again, tile for tile, from its reproduced
    // members alone.
    [[nodiscard]] static Options reproducing(const JSON& layout, std::string run, bool printSize);
};

// The members of a layout document that a render reproducing it reads (its tiles, paper and
// orientation, look, lettering, texts, number background and the photos kept out or held in), each as
// the layout holds it (the last of two pairs with one name), in a fixed order; nothing else of the
// layout reaches such a render. Whatever changes these may change the poster's pixels. A layout that is
// not an object has none.
[[nodiscard]] JSON reproducedMembers(const JSON& layout);

}  // namespace rirazovar::Renderer
