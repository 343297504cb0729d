#pragma once
// The design area's views in the studio window's table of views.
namespace rirazovar {

struct StudioViews;

// Sets the makers of the design area's views: the design ideas sheet.
void fillDesignViews(StudioViews& views);

}  // namespace rirazovar
