#pragma once
// The friends' photos views the studio window shows through its table of views (it cannot make them
// itself: this area lies above the studio's): the uploads tab, and the drop curtain over its content
// column.
#include "app/studio/studio_views.h"

namespace rirazovar {

// Sets the table's uploads maker to make an UploadsView for the window's session, and its drop curtain
// to cover the content column with a DropCurtain. The application calls it at start.
void registerFriendsViews(StudioViews& views = StudioViews::shared());

}  // namespace rirazovar
