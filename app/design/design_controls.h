#pragma once
// The studio's design controls and the wording sheet, put into the window's table of views: the
// sidebar's background, lettering, name size, caption face and wording places, and the sheet "Name,
// shape and caption". The application calls this at start, before any studio window is made.
namespace rirazovar {

struct StudioViews;

void registerDesignControls(StudioViews& views);

}  // namespace rirazovar
