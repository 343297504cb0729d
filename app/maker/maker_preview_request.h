#pragma once
// Everything one preview of the maker depends on, and the three keys derived from it: the layout key
// (what decides where the photos sit), the preview key (one finished picture) and the ideas key (one set
// of design ideas, which the design itself does not change). Also the balanced tile count of a paper,
// which the previews lay out and the pages show; without Qt, like the preview jobs.
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/composition/poster_design.h"

namespace rirazovar {

// The tile count of a balanced mosaic on the paper; 240 for a paper the engine does not know.
[[nodiscard]] std::int64_t balancedTarget(std::string_view paper);

struct MakerPreviewRequest {
    std::string occasion;     // the word, number or shape symbol the photos form
    std::string mosaicStyle;  // "filled" or "open"
    std::string paper;
    bool portrait = false;
    std::string name;
    std::string caption;
    std::string footer;  // may be empty
    PosterDesign design{"landscape", "ivory", std::nullopt, "modern", true, "ivory"};

    // occasion|mosaic style|paper|portrait ("true" or "false").
    [[nodiscard]] std::string layoutKey() const;
    // The layout key, name, caption, footer and the design's settings text, joined by "|".
    [[nodiscard]] std::string previewKey() const;
    // The generation, the layout key, name, caption, footer and the poster kind, joined by "|".
    [[nodiscard]] std::string ideasKey(std::int64_t generation, std::string_view kind) const;

    friend bool operator==(const MakerPreviewRequest&, const MakerPreviewRequest&) = default;
};

}  // namespace rirazovar
