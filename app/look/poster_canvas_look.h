#pragma once
// The look of the poster canvas and its zoom bar: the poster's edge and shadow, the outlines of the
// hovered and the selected tile, and the zoom bar's measures. Outline widths are in points on screen;
// the canvas divides them by its magnification.
#include <algorithm>

#include "app/look/studio_palette.h"

namespace rirazovar::PosterCanvasLook {

// Behind the poster, and the poster's surface while its preview is not there.
inline constexpr AdaptiveColour backdrop = StudioPalette::wall;
inline constexpr AdaptiveColour emptySurface = StudioPalette::quaternaryFill;

// The poster's edge: one point, white on dark, black on light.
inline constexpr AdaptiveColour borderOnDark = fixedColour(0xFFFFFF).withOpacity(0.32);
inline constexpr AdaptiveColour borderOnLight = fixedColour(0x000000).withOpacity(0.14);
[[nodiscard]] inline QColor border(bool darkAppearance)
{
    return (darkAppearance ? borderOnDark : borderOnLight).resolved(darkAppearance);
}
inline constexpr double borderWidth = 1;

// The shadow the poster casts on the backdrop, downwards.
inline constexpr double shadowOpacity = 0.18;
inline constexpr double shadowBlur = 14;
inline constexpr double shadowOffset = 6;

// The tile under the pointer: white, grown by one view unit whatever the zoom.
inline constexpr AdaptiveColour hoverOutline = fixedColour(0xFFFFFF).withOpacity(0.9);
inline constexpr double hoverGrowth = 1;
inline constexpr double hoverWidth = 2;

// The selected tile: a dark halo, a white line and the accent, drawn in that order.
struct Stroke {
    AdaptiveColour colour;
    double growth;  // outside the tile
    double width;
};
inline constexpr Stroke selectionStrokes[] = {
    {fixedColour(0x000000).withOpacity(0.35), 5, 8},
    {fixedColour(0xFFFFFF), 1.5, 3},
    {StudioPalette::coral, 4.5, 3},
};
// How far outside its tile the selection's strokes reach: the outer edge of the widest-reaching one.
inline constexpr double selectionReach = [] {
    double reach = 0;
    for (const Stroke& stroke : selectionStrokes)
        reach = std::max(reach, stroke.growth + stroke.width / 2);
    return reach;
}();

// The zoom bar: a capsule on the card colour with a hairline, over the canvas's bottom-leading corner.
inline constexpr AdaptiveColour barFill = StudioPalette::card;
inline constexpr AdaptiveColour barOutline = StudioPalette::hairline;
inline constexpr double barOutlineWidth = 1;
inline constexpr int barSpacing = 2;
inline constexpr int barInsetHorizontal = 10;
inline constexpr int barInsetVertical = 6;
inline constexpr int barEdgeDistance = 14;
inline constexpr int barLevelWidth = 46;
inline constexpr int barDividerHeight = 16;
inline constexpr int barDividerSpacing = 4;
inline constexpr int barIconSize = 16;

}  // namespace rirazovar::PosterCanvasLook
