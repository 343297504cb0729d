#pragma once
// The layout document: the record of one rendered run (size, paper, where its images lie, which
// photo fills which cell, its look and its texts), from which the poster is shown, reproduced tile
// for tile and printed. Its keys and their order are fixed; readers pass over keys they do not know.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/composition/poster_colours.h"
#include "engine/core/json.h"
#include "engine/project/text_style.h"

namespace rirazovar::Renderer {

// What a render knows at its end, from which its document is written.
struct RunRecord {
    std::string run;
    std::int64_t requested = 0;
    std::string palette;             // as used
    std::int64_t pitch = 2;          // preview pixels; a tile is pitch − 2 wide
    std::string paper;               // as resolved, case kept
    bool portrait = false;
    bool printed = false;            // rendered at print size
    std::vector<JSON> tiles;         // {"x", "y", "w", "h", "id"} in placement order
    std::vector<std::string> excluded;
    JSON posterText;                 // "occasion", "typography", "title", "caption", "years"
    bool showNumberBackground = true;
    std::int64_t favoriteCount = 0;
    std::vector<std::string> pinnedIDs;
    std::optional<PosterColours::Derived> derived;
    std::optional<TextStyle> textStyle;
    std::optional<std::string> captionStyle;  // the option's id; recorded only with a text style
    bool filled = false;
    bool recordMosaicStyle = false;
};

// The side of a tile on paper in millimetres, to one decimal.
[[nodiscard]] double tileMillimetres(std::int64_t pitch, std::string_view paper, bool portrait);

// The print image's file name in the run folder: "print-<paper in lower case>.png".
[[nodiscard]] std::string printFileName(std::string_view paper);

// The ids each once, sorted by code point.
[[nodiscard]] std::vector<std::string> sortedIDs(std::vector<std::string> ids);

// The document of a run, every key in its fixed order.
[[nodiscard]] JSON layoutDocument(const RunRecord& record);

}  // namespace rirazovar::Renderer
