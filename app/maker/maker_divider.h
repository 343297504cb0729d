#pragma once
// A vertical divider for the maker's screens: one point of hairline from top to bottom (the studio's
// divider, stood upright).
#include <QWidget>

namespace rirazovar {

[[nodiscard]] QWidget* makerVerticalDivider(QWidget* parent);

}  // namespace rirazovar
