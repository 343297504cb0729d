#include "app/look/wrapped_lines.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <algorithm>

namespace rirazovar {

QStringList wrappedLines(const QString& text, const QFont& font, double width, int limit)
{
    if (text.isEmpty())
        return {};
    limit = std::max(limit, 1);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        if (lines.size() + 1 == limit) {
            const QString rest = text.mid(line.textStart()).trimmed();
            lines << QFontMetricsF(font).elidedText(rest, Qt::ElideRight, width);
            break;
        }
        lines << text.mid(line.textStart(), line.textLength()).trimmed();
    }
    layout.endLayout();
    return lines;
}

}  // namespace rirazovar
