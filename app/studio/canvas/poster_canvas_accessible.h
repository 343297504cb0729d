#pragma once
// What screen readers find on the poster canvas: a group named as the poster view labels the canvas,
// holding a button for the text bands ("Click to change the name or the caption") and then one button
// per tile, labelled with the tile's description. Pressing a tile selects it; pressing the text button
// opens the wording, whether or not the pointer acts. The buttons are made when a screen reader first
// asks, and made again only after the tiles or the fitted size changed; where they lie on screen is
// read from the canvas at each question.
namespace rirazovar {

// Registers the canvas's accessibility with Qt, once for the process.
void installPosterCanvasAccessibility();

}  // namespace rirazovar
