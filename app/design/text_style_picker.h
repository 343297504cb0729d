#pragma once
// The lettering style picker's names. The picker itself, in the studio sidebar, comes with the design
// controls; its names are shared already by the design ideas' captions and the poster maker.
#include <QString>
#include <string_view>

namespace rirazovar {

class TextStylePicker {
public:
    // The display name of a lettering style id ("modern" → "Modern"), compared exactly. Any other id is
    // given back capitalised word by word (words parted by spaces, tabs and line breaks only), not
    // translated.
    [[nodiscard]] static QString styleName(std::string_view style);
};

}  // namespace rirazovar
