#pragma once
// Comes with "Maker pages: the look, the lettering and the caption": shortPaperLabel, declared in
// app/maker/maker_look_step.h. This file goes when that page arrives.
#include <string>
#include <string_view>

namespace rirazovar {

// The paper's label without its unit: "50 × 70 cm" → "50 × 70"; a label without " cm" or " in" at its
// end comes back as it is.
[[nodiscard]] std::string shortPaperLabel(std::string_view paper);

}  // namespace rirazovar
