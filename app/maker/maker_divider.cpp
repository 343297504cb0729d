#include "app/maker/maker_divider.h"

#include "app/studio/studio_divider.h"

namespace rirazovar {

QWidget* makerVerticalDivider(QWidget* parent)
{
    auto* divider = new StudioDivider(parent);
    divider->setMinimumHeight(0);
    divider->setMaximumHeight(QWIDGETSIZE_MAX);
    divider->setFixedWidth(1);
    divider->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
    return divider;
}

}  // namespace rirazovar
