#pragma once
// Texts from the engine (UTF-8) and from ICU (UTF-16) as Qt's strings.
#include <QString>

#include <string_view>

#include <unicode/unistr.h>

namespace rirazovar {

// A UTF-8 text as a QString.
[[nodiscard]] inline QString qtext(std::string_view utf8)
{
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// An ICU text as a QString: both are UTF-16, so its code units are copied as they are.
[[nodiscard]] inline QString qtextOfIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace rirazovar
