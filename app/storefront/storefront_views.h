#pragma once
// The storefront's and the order form's views that the studio window shows through its table of makers.
namespace rirazovar {

struct StudioViews;

// The sidebar's size preview and printing instructions.
void fillStorefrontViews(StudioViews& views);

}  // namespace rirazovar
