#include "app/base/plain_tooltip.h"

#include <QTextDocument>

namespace rirazovar {

QString plainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal);
}

}  // namespace rirazovar
