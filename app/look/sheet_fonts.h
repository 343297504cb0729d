#pragma once
// The fonts of the sheets' order summaries: the desktop's font, sized as the studio sizes it against
// the body text (14/13 for an order line, 17/13 and semibold for the total). Each is made once on
// first use.
#include <QFont>

namespace rirazovar::SheetFonts {

[[nodiscard]] const QFont& orderLine();
[[nodiscard]] const QFont& orderTotal();

}  // namespace rirazovar::SheetFonts
