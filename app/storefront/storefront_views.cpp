#include "app/storefront/storefront_views.h"

#include "app/ordering/size_scale.h"
#include "app/storefront/print_it_yourself.h"
#include "app/storefront/storefront_sheet.h"
#include "app/studio/studio_views.h"

namespace rirazovar {

void fillStorefrontViews(StudioViews& views, std::function<void()> showPricing)
{
    views.sizeScale = [](const std::string& paper, bool portrait, const std::vector<std::string>& scale) -> QWidget* {
        return new SizeScale({paper, portrait, {}, false, SizeScale::world(scale, portrait)});
    };
    views.printItYourself = [](const std::string& paper, bool portrait) -> QWidget* {
        return new PrintItYourself(paper, portrait);
    };
    views.storefront = [&views, showPricing = std::move(showPricing)](StudioSession& session) -> QWidget* {
        return new StorefrontSheet(session, true, {views.openShow, views.showExampleSheet, showPricing});
    };
}

}  // namespace rirazovar
