#pragma once
// The background picker's names and its own-colour wheel. The picker itself, the studio sidebar's grid of
// colour chips, comes with the design controls; its names and wheel are shared already by the design
// ideas' captions and the poster maker's look page.
#include <QConicalGradient>
#include <QString>
#include <string_view>

namespace rirazovar {

class BackgroundPicker {
public:
    // The display name of a ground id ("ivory" → "Warm ivory", "photos" → "From your photos"), compared
    // exactly; any other id, the empty one too, is "Own colour".
    [[nodiscard]] static QString groundName(std::string_view ground);
    // The wheel of hues that fills an own-colour chip while no own colour is chosen: around the centre of
    // whatever it fills, clockwise from the right, through nine soft hues (saturation 0.42, brightness
    // 0.93). Made once.
    [[nodiscard]] static const QConicalGradient& colourWheel();
};

}  // namespace rirazovar
