#include "app/design/pool_item.h"

#include <cmath>
#include <utility>

#include "app/base/localized.h"
#include "app/studio/photo_file.h"
#include "engine/core/unicode_text.h"

namespace rirazovar {

namespace {

// The members read, by the key the record gives them. Documents' keys compare canonically (equivalent
// Unicode spellings are one key), but no text other than these ASCII letters and underscores is
// canonically equal to them, so comparing bytes is the same.
enum class Fact { none, date, captureYear, score, favorite, sourceKind, cropNeedsReview };

Fact factOf(std::string_view key)
{
    switch (key.size()) {
    case 4: return key == "date" ? Fact::date : Fact::none;
    case 5: return key == "score" ? Fact::score : Fact::none;
    case 8: return key == "favorite" ? Fact::favorite : Fact::none;
    case 11: return key == "source_kind" ? Fact::sourceKind : Fact::none;
    case 12: return key == "capture_year" ? Fact::captureYear : Fact::none;
    case 17: return key == "crop_needs_review" ? Fact::cropNeedsReview : Fact::none;
    default: return Fact::none;
    }
}

}  // namespace

PoolItem::PoolItem(std::string id, JSON photo, PoolThumb thumb, bool inMosaic, std::optional<QString> reason)
    : id(std::move(id)), photo(std::move(photo)), thumb(std::move(thumb)), inMosaic(inMosaic), reason(std::move(reason))
{
    const auto members = this->photo.asObject();
    if (!members)
        return;
    // The last pair with a key counts, as for every lookup of a member.
    const JSON* date = nullptr;
    const JSON* captureYear = nullptr;
    const JSON* score = nullptr;
    const JSON* favorite = nullptr;
    const JSON* sourceKind = nullptr;
    const JSON* crop = nullptr;
    for (const auto& [key, value] : *members) {
        switch (factOf(key)) {
        case Fact::none: break;
        case Fact::date: date = &value; break;
        case Fact::captureYear: captureYear = &value; break;
        case Fact::score: score = &value; break;
        case Fact::favorite: favorite = &value; break;
        case Fact::sourceKind: sourceKind = &value; break;
        case Fact::cropNeedsReview: crop = &value; break;
        }
    }
    if (date != nullptr)
        facts_.date = date->asStringView().value_or(std::string_view());
    if (captureYear != nullptr)
        facts_.captureYear = captureYear->asInt();
    // A score that is not a number would make the order contradict itself; it counts as none.
    if (const auto value = score != nullptr ? score->asDouble() : std::nullopt; value && !std::isnan(*value))
        facts_.score = *value;
    facts_.favorite = favorite != nullptr && favorite->truthy();
    facts_.upload = sourceKind != nullptr && sourceKind->asStringView() == std::optional<std::string_view>("upload");
    facts_.crop = crop != nullptr && crop->truthy();
}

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
    if (facts_.captureYear)
        return QString::number(*facts_.captureYear);
    // Characters as the user sees them, so that an odd text is never cut inside one.
    const std::string_view year = UnicodeText::leadingCharacters(facts_.date, 4);
    return QString::fromUtf8(year.data(), static_cast<qsizetype>(year.size()));
}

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
