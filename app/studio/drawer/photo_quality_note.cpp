#include "app/studio/drawer/photo_quality_note.h"

#include <QStringList>

#include "app/base/localized.h"

namespace rirazovar {

namespace {

std::optional<bool> boolOf(const JSON& record, std::string_view key)
{
    const JSON* member = record.find(key);
    return member != nullptr ? member->asBool() : std::nullopt;
}

std::optional<double> numberOf(const JSON& record, std::string_view key)
{
    const JSON* member = record.find(key);
    return member != nullptr ? member->asDouble() : std::nullopt;
}

}  // namespace

std::optional<QString> photoQualityNote(const JSON& record)
{
    if (boolOf(record, "judged") != true)
        return std::nullopt;
    QStringList parts;
    if (const auto blur = numberOf(record, "blur")) {
        if (*blur >= 0.8)
            parts << ui::localized("Sharp");
        else if (*blur >= 0.5)
            parts << ui::localized("A little soft");
        else
            parts << ui::localized("Blurred");
    }
    if (const auto eyesOpen = boolOf(record, "eyes_open"))
        parts << (*eyesOpen ? ui::localized("eyes open") : ui::localized("eyes closed"));
    if (boolOf(record, "frontal") == true)
        parts << ui::localized("facing the camera");
    if (boolOf(record, "smile") == true)
        parts << ui::localized("smiling");
    if (const auto aesthetic = numberOf(record, "aesthetic"); aesthetic && *aesthetic >= 0.6)
        parts << ui::localized("one Photos rates highly");
    if (parts.isEmpty())
        return std::nullopt;
    return parts.join(QStringLiteral(" · "));
}

}  // namespace rirazovar
