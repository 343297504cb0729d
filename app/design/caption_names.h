#pragma once
// Comes with "Maker pages: the look, the lettering and the caption": the display names of grounds and
// lettering styles, and the caption of one design. Only what the design ideas' captions need, under the
// names that issue gives them; its own classes take their place.
#include <QString>

namespace rirazovar {

struct BackgroundPicker {
    // The display name of a ground id: the palettes, the suggested grounds, "From your photos", and
    // "Own colour" for any other id.
    [[nodiscard]] static QString groundName(const QString& id);
};

struct TextStylePicker {
    // The display name of a lettering style id; any other id capitalised word by word.
    [[nodiscard]] static QString styleName(const QString& id);
};

}  // namespace rirazovar
