#pragma once
// Tooltips of texts from documents and peers (names, file names, error texts). Qt shows a tooltip that
// looks like HTML as rich text, which can load local files (an <img> of a path); such a text is
// escaped into a paragraph of rich text that shows it exactly as written.
#include <QString>

namespace rirazovar {

[[nodiscard]] QString plainToolTip(const QString& text);

}  // namespace rirazovar
