// Another photo in one tile of a layout, and photos the user chose taking over tiles. Pure: both read
// the layout and the manifest given and nothing else, and every other tile keeps its photo and cell.
#include <algorithm>
#include <map>
#include <set>
#include <string_view>
#include <unordered_map>
#include <utility>

#include "engine/composition/studio_actions.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/unicode_text.h"
#include "engine/selection/photo_orderings.h"

namespace rirazovar {

namespace {

using IDSet = std::set<std::string>;

// The photo records of a manifest by id; a later record with the same id replaces an earlier one.
class PhotosByID {
public:
    explicit PhotosByID(std::span<const JSON> photos)
    {
        for (const JSON& photo : photos)
            records_[photoID(photo)] = &photo;
    }

    // The record the id names, or none.
    [[nodiscard]] const JSON* find(const std::string& id) const
    {
        const auto found = records_.find(id);
        return found != records_.end() ? found->second : nullptr;
    }
    [[nodiscard]] bool contains(const std::string& id) const { return records_.contains(id); }

private:
    std::unordered_map<std::string, const JSON*> records_;
};

// The first four characters of the record's "date"; the empty year without a record or a text date.
std::string yearOf(const JSON* record)
{
    if (record == nullptr)
        return {};
    const JSON* date = record->find("date");
    const auto text = date != nullptr ? date->asStringView() : std::nullopt;
    return text ? std::string(UnicodeText::leadingCharacters(*text, 4)) : std::string();
}

bool isFavorite(const JSON* record)
{
    const JSON* favorite = record != nullptr ? record->find("favorite") : nullptr;
    return favorite != nullptr && favorite->truthy();
}

double scoreOf(const JSON* record) { return record != nullptr ? PhotoMath::score(*record) : 0.0; }

// How many tiles show a photo of each year; a tile whose photo is not in the manifest counts under the
// empty year.
std::map<std::string, std::int64_t> yearCounts(std::span<const JSON> tiles, const PhotosByID& photos)
{
    std::map<std::string, std::int64_t> counts;
    for (const JSON& tile : tiles)
        ++counts[yearOf(photos.find(photoID(tile)))];
    return counts;
}

std::int64_t countOf(const std::map<std::string, std::int64_t>& counts, const std::string& year)
{
    const auto found = counts.find(year);
    return found != counts.end() ? found->second : 0;
}

// The slot as a whole decimal number (a sign and digits, nothing else) within 64 bits; "2.0", "1e1"
// and texts are no slot.
std::optional<std::int64_t> slotIndex(const std::optional<JSON>& slot)
{
    if (!slot || slot->kind() != JSON::Kind::number)
        return std::nullopt;
    const std::string text = slot->numberText().value_or("");
    std::string_view digits = text;
    if (!digits.empty() && (digits.front() == '+' || digits.front() == '-'))
        digits.remove_prefix(1);
    if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
        return std::nullopt;
    // A text of this shape reads exactly when it fits 64 bits.
    return slot->asInt();
}

}  // namespace

JSON StudioActions::replaceLayout(JSON layout, const JSON& manifest, const std::optional<JSON>& slot,
                                  const std::optional<std::string>& replacement)
{
    const auto listed = arrayMember(layout, "tiles");
    JSON::Array tiles(listed.begin(), listed.end());
    const auto index = slotIndex(slot);
    if (!index || *index < 0 || *index >= static_cast<std::int64_t>(tiles.size()))
        throw EngineError(localized("Invalid tile."));
    JSON& tile = tiles[static_cast<std::size_t>(*index)];
    const std::string oldID = photoID(tile);

    IDSet used;
    for (const JSON& shown : tiles)
        if (const JSON* id = shown.find("id"); id != nullptr && id->asStringView())
            used.insert(std::string(*id->asStringView()));
    IDSet excluded = idSet(layout, "excluded");
    const auto photos = arrayMember(manifest, "photos");

    // A photo the user names may be any photo on no tile, excluded or waiting for approval; the
    // automatic choice keeps to the photos it may place.
    const bool named = replacement && !replacement->empty();
    std::vector<const JSON*> candidates;
    for (const JSON& photo : photos) {
        const std::string id = photoID(photo);
        if (used.contains(id))
            continue;
        if (!named && (excluded.contains(id) || !ProjectStore::autoEligible(photo, {})))
            continue;
        candidates.push_back(&photo);
    }
    if (candidates.empty())
        throw EngineError(noUnusedPhotosMessage());

    std::string newID;
    if (named) {
        const auto found = std::find_if(candidates.begin(), candidates.end(),
                                        [&](const JSON* photo) { return photoID(*photo) == *replacement; });
        if (found == candidates.end())
            throw EngineError(localized("Replacement must be an unused, available photo."));
        newID = *replacement;
    } else {
        const PhotosByID byID(photos);
        const auto counts = yearCounts(tiles, byID);
        // Favourites first, then the years the mosaic shows least, the higher score, the smaller id.
        const auto before = [&](const JSON* a, const JSON* b) {
            if (isFavorite(a) != isFavorite(b))
                return isFavorite(a);
            const auto ca = countOf(counts, yearOf(a)), cb = countOf(counts, yearOf(b));
            if (ca != cb)
                return ca < cb;
            const double sa = scoreOf(a), sb = scoreOf(b);
            if (sa != sb)
                return sa > sb;
            return photoID(*a) < photoID(*b);
        };
        // Ties keep the earlier candidate.
        const JSON* best = candidates.front();
        for (const JSON* candidate : candidates)
            if (before(candidate, best))
                best = candidate;
        newID = photoID(*best);
    }

    tile.set("id", newID);
    layout.set("tiles", JSON(std::move(tiles)));
    excluded.insert(oldID);
    excluded.erase(newID);
    layout.set("excluded", sortedList(excluded));
    IDSet pinned = idSet(layout, "pinned_ids");
    pinned.erase(oldID);
    pinned.insert(newID);
    layout.set("pinned_ids", sortedList(pinned));
    return layout;
}

JSON StudioActions::addLayout(JSON layout, const JSON& manifest, const std::vector<std::string>& ids)
{
    // The records stay valid while the manifest given is unchanged.
    const PhotosByID byID(arrayMember(manifest, "photos"));
    const IDSet excludedBefore = idSet(layout, "excluded");
    IDSet used;
    for (const JSON& tile : arrayMember(layout, "tiles"))
        if (const JSON* id = tile.find("id"); id != nullptr && id->asStringView())
            used.insert(std::string(*id->asStringView()));

    // Repeated ids stay: the second placement of one finds it on a tile and is refused there.
    std::vector<std::string> fresh;
    std::copy_if(ids.begin(), ids.end(), std::back_inserter(fresh),
                 [&](const std::string& id) { return byID.contains(id) && !used.contains(id); });
    if (fresh.empty())
        throw EngineError(localized("Choose photos that are not in the mosaic yet."));

    IDSet added;
    for (const std::string& id : fresh) {
        const auto tiles = arrayMember(layout, "tiles");
        const IDSet pinned = idSet(layout, "pinned_ids");
        // Counted anew for every placement, so that several photos spread over the years.
        const auto counts = yearCounts(tiles, byID);

        std::vector<std::size_t> open;
        for (std::size_t i = 0; i < tiles.size(); ++i)
            if (!pinned.contains(photoID(tiles[i])))
                open.push_back(i);
        if (open.empty())
            throw EngineError(localized("Every tile holds a photo you chose. Remove a few from the mosaic first."));

        // Non-favourites give way first, then the years the mosaic shows most, the lower score, the
        // earlier tile. A tile whose photo is not in the manifest is a non-favourite of the empty
        // year scored 0.
        const auto givesWayBefore = [&](std::size_t i, std::size_t j) {
            const JSON* a = byID.find(photoID(tiles[i]));
            const JSON* b = byID.find(photoID(tiles[j]));
            if (isFavorite(a) != isFavorite(b))
                return !isFavorite(a);
            const auto ci = countOf(counts, yearOf(a)), cj = countOf(counts, yearOf(b));
            if (ci != cj)
                return ci > cj;
            const double si = scoreOf(a), sj = scoreOf(b);
            if (si != sj)
                return si < sj;
            return i < j;
        };
        std::size_t chosen = open.front();
        for (const std::size_t i : open)
            if (givesWayBefore(i, chosen))
                chosen = i;

        layout = replaceLayout(std::move(layout), manifest, JSON(static_cast<std::int64_t>(chosen)), id);
        used.insert(id);
        added.insert(id);
    }

    // Unlike a single replacement the displaced photos do not stay excluded, and an added photo that
    // was excluded is no longer.
    IDSet excluded;
    std::set_difference(excludedBefore.begin(), excludedBefore.end(), added.begin(), added.end(),
                        std::inserter(excluded, excluded.end()));
    layout.set("excluded", sortedList(excluded));
    return layout;
}

}  // namespace rirazovar
