#include "app/ordering/typed_entry.h"

#include <string>

#include "app/base/qt_text.h"
#include "engine/core/text_trimming.h"

namespace rirazovar {

QString trimmedEntry(const QString& text)
{
    const std::string utf8 = text.toStdString();
    return qtext(trimmedBy(utf8, isSpaceSeparatorOrTab));
}

}  // namespace rirazovar
