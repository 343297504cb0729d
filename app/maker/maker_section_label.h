#pragma once
// The small upper-case label of the maker's screens ("MAKE", "OCCASION", "CAPTION"): the desktop font at
// 11 points, semibold, letters 1.2 points apart, in the secondary ink. The step list, the heading and the
// building screen share it, and so may the print order panel.
#include <QString>

#include "app/look/studio_label.h"

namespace rirazovar {

[[nodiscard]] StyledText sectionLabel(const QString& text);

// A label showing sectionLabel(text).
[[nodiscard]] StudioLabel* sectionLabelView(const QString& text, QWidget* parent);

}  // namespace rirazovar
