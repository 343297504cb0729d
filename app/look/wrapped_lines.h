#pragma once
// A text wrapped at word boundaries onto a limited number of lines, for labels that may take only so
// many: the last line allowed takes the rest of the text, cut short with an ellipsis when it does not fit.
#include <QFont>
#include <QString>
#include <QStringList>

namespace rirazovar {

// The lines of the text in the font at that width (points), at most `limit` of them (at least one);
// none for an empty text.
[[nodiscard]] QStringList wrappedLines(const QString& text, const QFont& font, double width, int limit);

}  // namespace rirazovar
