#include "app/base/capitalized_words.h"

namespace rirazovar {

QString capitalizedWords(QStringView text)
{
    QString result;
    result.reserve(text.size());
    bool wordStart = true;
    const QList<uint> scalars = text.toUcs4();
    for (const uint scalar : scalars) {
        const auto c = static_cast<char32_t>(scalar);
        if (c == U' ' || c == U'\t' || c == U'\n' || c == U'\r') {
            wordStart = true;
            result += QString::fromUcs4(&c, 1);
            continue;
        }
        const QString one = QString::fromUcs4(&c, 1);
        result += wordStart ? one.toUpper() : one.toLower();
        wordStart = false;
    }
    return result;
}

}  // namespace rirazovar
