#include "app/studio/error_text.h"

#include <string>

#include "app/base/localized.h"
#include "engine/core/unicode_text.h"

namespace rirazovar {

QString ErrorText::friendly(const QString& raw)
{
    const QByteArray utf8 = raw.toUtf8();
    const std::string_view text(utf8.constData(), static_cast<std::size_t>(utf8.size()));
    const std::string lower = UnicodeText::lowercased(text);
    const auto lowerHas = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };

    if (lowerHas("offline") || lowerHas("not connected") || lowerHas("network connection") || lowerHas("-1009"))
        return ui::localized("No internet connection. Connect and try again.");
    if (lowerHas("timed out") || lowerHas("-1001"))
        return ui::localized("The server took too long to answer. Try again in a moment.");
    if (UnicodeText::characterCount(text) > longestShown || text.find("Error") != std::string_view::npos ||
        text.find('(') != std::string_view::npos)
        return ui::localized("Something went wrong.");
    return raw;
}

}  // namespace rirazovar
