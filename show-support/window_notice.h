#pragma once
// What a window of the show holds in place of what it cannot show: a headline and its reason, centred one
// above the other in the window's colours.
#include <QString>

class QWidget;

namespace rirazovar {

// The headline's label is named "headline", the reason's "reason".
[[nodiscard]] QWidget* makeWindowNotice(const QString& headline, const QString& reason, QWidget* parent);

}  // namespace rirazovar
