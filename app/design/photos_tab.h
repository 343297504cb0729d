#pragma once
// The studio window's Photos tab, given to the window through its table of views: the window cannot
// make it itself, since the design area lies above the studio's.
#include "app/studio/studio_views.h"

namespace rirazovar {

// Sets the table's collection maker to make a CollectionView for the window's session. The application
// calls it at start, where it fills the shared table with the higher areas' views.
void registerPhotosTab(StudioViews& views = StudioViews::shared());

}  // namespace rirazovar
