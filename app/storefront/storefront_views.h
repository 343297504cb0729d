#pragma once
// The storefront's and the order form's views that the studio window shows through its table of makers.
#include <functional>

namespace rirazovar {

struct StudioViews;

// The sidebar's size preview and printing instructions, and the gift choice at the choose and order
// steps. The gift choice plays the show and opens its example through the table's makers as they are
// when it is made, so the table must outlive the windows (the shared one does); `showPricing` opens the
// pricing sheet.
void fillStorefrontViews(StudioViews& views, std::function<void()> showPricing);

}  // namespace rirazovar
