#pragma once
// One complete look of a poster as a value: orientation, palette or own background colour, lettering
// style, whether the shape stands behind the number, the ground it was made from, and optionally a
// caption style and a name scale. Its JSON form uses the keys of the project settings, so a design can
// be sent as the payload of the studio action "design" and compared with settings or a run's layout.
#include <optional>
#include <string>

#include "engine/core/json.h"

namespace rirazovar {

struct PosterDesign {
    std::string orientation;                // "portrait" or "landscape"
    std::string palette;                    // a palette name: "ivory", "white" or "midnight"
    std::optional<std::string> background;  // "#rrggbb" in lower case; when present it sets the ground
    std::string textStyle;                  // a lettering style id
    bool shapeBehind = true;                // settings key "show_number_background"
    std::string ground;                     // a palette name, a suggested colour id or "photos"; for display
    std::optional<std::string> captionStyle;
    std::optional<double> textScale;  // 0.6 to 1.6 when read from JSON

    // No caption style and no text scale.
    PosterDesign(std::string orientation, std::string palette, std::optional<std::string> background,
                 std::string textStyle, bool shapeBehind, std::string ground);
    // Reads the JSON form. Throws EngineError "Unknown background." when the orientation, palette,
    // lettering style, "show_number_background" or a background string is not valid; a caption style
    // or text scale that is not valid is left out without failure.
    explicit PosterDesign(const JSON& json);

    [[nodiscard]] bool portrait() const { return orientation == "portrait"; }

    // The eight settings keys in order: "orientation", "palette", "background", "text_style",
    // "show_number_background", "ground", "caption_style", "text_scale"; absent values are null.
    [[nodiscard]] JSON json() const;

    // Whether settings or a layout already show this design: orientation, lettering, caption, scale,
    // shape and colours agree (the ground plays no part). False for anything but an object.
    [[nodiscard]] bool matches(const JSON& settings) const;

    friend bool operator==(const PosterDesign&, const PosterDesign&) = default;
};

}  // namespace rirazovar
