#include "app/design/pool_item.h"

#include <algorithm>

#include "app/base/localized.h"
#include "app/studio/photo_file.h"
#include "engine/core/unicode_text.h"

namespace rirazovar {

namespace {

bool truthyMember(const JSON& record, std::string_view key)
{
    const JSON* member = record.find(key);
    return member != nullptr && member->truthy();
}

}  // namespace

std::optional<std::filesystem::path> PoolItem::thumbFile() const
{
    if (thumb.project)
        return photoFile(*thumb.project, PhotoFile::thumb, id);
    if (thumb.source.empty())
        return std::nullopt;
    return thumb.source;
}

QString PoolItem::year() const
{
    if (const JSON* captureYear = photo.find("capture_year"))
        if (const auto year = captureYear->asInt())
            return QString::number(*year);
    const JSON* date = photo.find("date");
    const auto text = date != nullptr ? date->asStringView() : std::nullopt;
    if (!text)
        return {};
    // Characters as the user sees them, so that an odd text is never cut inside one. A date as documents
    // write it starts with five printable ASCII characters, and then the first four are four bytes.
    const std::string_view head = text->substr(0, 5);
    const bool plain = std::all_of(head.begin(), head.end(), [](char c) { return c >= 0x20 && c < 0x7F; });
    const std::string_view year = plain ? head.substr(0, 4) : UnicodeText::leadingCharacters(*text, 4);
    return QString::fromUtf8(year.data(), static_cast<qsizetype>(year.size()));
}

bool PoolItem::isFavorite() const { return truthyMember(photo, "favorite"); }

bool PoolItem::isUpload() const
{
    const JSON* kind = photo.find("source_kind");
    return kind != nullptr && kind->asStringView() == std::optional<std::string_view>("upload");
}

bool PoolItem::cropNeedsReview() const { return truthyMember(photo, "crop_needs_review"); }

QString leftOutReasonLabel(std::string_view code)
{
    if (code == "screenshot")
        return ui::localized("Screenshot");
    if (code == "burst")
        return ui::localized("Burst leftover");
    if (code == "panorama")
        return ui::localized("Panorama");
    return ui::localized("Blurred");
}

}  // namespace rirazovar
