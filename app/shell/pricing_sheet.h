#pragma once
// The pricing sheet of the window.
//
// Comes with "The storefront: take-away downloads, the package matrix and the pricing sheet": here a plain
// view showing its name, with a Close button.
#include "app/shell/sheet_place.h"

namespace rirazovar {

class PricingSheet : public SheetPlace {
public:
    explicit PricingSheet(QWidget* parent = nullptr) : SheetPlace(QStringLiteral("PricingSheet"), parent) {}
};

}  // namespace rirazovar
