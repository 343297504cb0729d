#include "app/design/photo_pool.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string_view>

#include "app/base/studio_prefs.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"

namespace rirazovar {

namespace {

// The text of the record's member with that key, none when it has none or another kind. The last pair
// with the key counts, as for every lookup of a member. Documents' keys compare canonically, but no
// text other than a key of lower-case ASCII letters and underscores is canonically equal to it, so
// comparing bytes is the same, and spares a pass over every key's characters.
std::optional<std::string_view> textMember(const JSON& record, std::string_view key)
{
    const auto members = record.asObject();
    if (!members)
        return std::nullopt;
    for (auto it = members->rbegin(); it != members->rend(); ++it)
        if (it->first == key)
            return it->second.asStringView();
    return std::nullopt;
}

std::string_view stringView(const JSON& record, std::string_view key)
{
    return textMember(record, key).value_or(std::string_view());
}

// What the sorts compare, read once per item.
struct SortKey {
    std::string_view date;
    std::string_view id;
    double score = 0;
    bool inMosaic = false;
};

SortKey sortKeyOf(const PoolItem& item) { return {item.date(), item.id, item.score(), item.inMosaic}; }

// Dates and ids compare as their texts, byte by byte (code point order).
bool oldestFirst(const SortKey& a, const SortKey& b)
{
    if (a.date != b.date)
        return a.date < b.date;
    return a.id < b.id;
}

bool before(const SortKey& a, const SortKey& b, PoolSort sort)
{
    switch (sort.kind()) {
    case PoolSort::Case::oldest: return oldestFirst(a, b);
    case PoolSort::Case::newest:
        if (a.date != b.date)
            return a.date > b.date;
        return a.id > b.id;
    case PoolSort::Case::best:
        if (a.score != b.score)
            return a.score > b.score;
        return oldestFirst(a, b);
    case PoolSort::Case::weakest:
        if (a.score != b.score)
            return a.score < b.score;
        return oldestFirst(a, b);
    case PoolSort::Case::mosaicFirst:
        if (a.inMosaic != b.inMosaic)
            return a.inMosaic;
        return oldestFirst(a, b);
    }
    return false;
}

}  // namespace

PhotoPool::PhotoPool(StudioSession& session, const PhotoPlaces& places, QObject* parent)
    : QObject(parent), session_(session), places_(places), sort_(initialSort())
{
    std::tie(scope_, filter_) = initialScopeAndFilter();
}

PhotoPool::PhotoPool(StudioSession& session, QObject* parent) : PhotoPool(session, session.places(), parent) {}

// --- The collection's choices ---

void PhotoPool::setScope(PoolScope scope)
{
    if (scope == scope_)
        return;
    scope_ = scope;
    scopeChanged(scope);
    emit changed();
}

void PhotoPool::setSort(PoolSort sort)
{
    if (sort == sort_)
        return;
    sort_ = sort;
    sortChanged(sort);
    emit changed();
}

void PhotoPool::setFilter(PoolFilter filter)
{
    if (filter == filter_)
        return;
    filter_ = std::move(filter);
    emit changed();
}

void PhotoPool::clearFilters() { setFilter(PoolFilter{}); }

void PhotoPool::setAnchor(std::optional<std::string> anchor)
{
    if (anchor == anchor_)
        return;
    anchor_ = std::move(anchor);
    emit changed();
}

// --- Lists and counts ---

PhotoPool::MosaicIDs PhotoPool::mosaicIDs() const
{
    MosaicIDs ids;
    for (const JSON& tile : arrayMember(session_.layout(), "tiles"))
        if (const auto text = textMember(tile, "id"))
            ids.emplace(*text);
    return ids;
}

std::vector<PoolItem> PhotoPool::items(PoolScope scope, const MosaicIDs& mosaicIDs) const
{
    std::vector<PoolItem> items;
    const auto project = std::make_shared<const ProjectStore>(session_.store());
    switch (scope.kind()) {
    case PoolScope::Case::all:
    case PoolScope::Case::used:
    case PoolScope::Case::unused: {
        const auto photos = arrayMember(session_.manifest(), "photos");
        items.reserve(photos.size());
        for (const JSON& photo : photos) {
            const auto text = textMember(photo, "id");
            if (!text)
                continue;
            const bool inMosaic = mosaicIDs.contains(*text);
            if ((scope == PoolScope::used && !inMosaic) || (scope == PoolScope::unused && inMosaic))
                continue;
            items.push_back({std::string(*text), photo, {project, {}}, inMosaic, std::nullopt});
        }
        break;
    }
    case PoolScope::Case::removed:
        items.reserve(session_.removed().size());
        for (const JSON& entry : session_.removed()) {
            const JSON* photo = entry.find("photo");
            if (photo == nullptr)
                continue;
            if (auto id = stringMember(*photo, "id"))
                items.push_back({std::move(*id), *photo, {project, {}}, false, std::nullopt});
        }
        break;
    case PoolScope::Case::leftOut: {
        const auto entries = arrayMember(session_.manifest(), "left_out");
        items.reserve(entries.size());
        for (const JSON& entry : entries) {
            auto id = stringMember(entry, "id");
            if (!id)
                continue;
            // No thumbnail of the project: the photo shows the file the import found it in.
            std::filesystem::path source(stringMember(entry, "source_path").value_or(std::string()));
            QString reason = leftOutReasonLabel(stringView(entry, "reason"));
            items.push_back({std::move(*id), entry, {nullptr, std::move(source)}, false, std::move(reason)});
        }
        break;
    }
    }
    return items;
}

std::vector<PoolItem> PhotoPool::filtered(std::vector<PoolItem> items) const
{
    if (!filter_.isActive())
        return items;
    std::erase_if(items, [this](const PoolItem& item) { return !passesFilter(item); });
    return items;
}

const PhotoPlaces::Place* PhotoPool::placeOf(const std::string& id) const
{
    const auto& byID = places_.byID();
    const auto found = byID.find(id);
    return found != byID.end() ? &found->second : nullptr;
}

bool PhotoPool::passesFilter(const PoolItem& item) const
{
    if (filter_.favorites && !item.isFavorite())
        return false;
    if (filter_.friends && !item.isUpload())
        return false;
    if (filter_.crops && !item.cropNeedsReview())
        return false;
    if (!filter_.year.isEmpty() && item.year() != filter_.year)
        return false;
    if (!filter_.place.isEmpty()) {
        const PhotoPlaces::Place* place = placeOf(item.id);
        if (place == nullptr || place->shortName != filter_.place)
            return false;
    }
    return true;
}

bool PhotoPool::inOrder(const PoolItem& a, const PoolItem& b) const { return before(sortKeyOf(a), sortKeyOf(b), sort_); }

std::vector<PoolItem> PhotoPool::shown(std::vector<PoolItem> items) const
{
    items = filtered(std::move(items));
    // The keys are read once per item rather than at every comparison; the order is inOrder's.
    std::vector<SortKey> keys;
    keys.reserve(items.size());
    for (const PoolItem& item : items)
        keys.push_back(sortKeyOf(item));
    std::vector<std::size_t> order(items.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return before(keys[a], keys[b], sort_); });
    std::vector<PoolItem> sorted;
    sorted.reserve(items.size());
    for (const std::size_t index : order)
        sorted.push_back(std::move(items[index]));
    return sorted;
}

std::int64_t PhotoPool::count(PoolScope scope, const MosaicIDs& mosaicIDs) const
{
    const JSON& manifest = session_.manifest();
    const auto photos = arrayMember(manifest, "photos");
    switch (scope.kind()) {
    case PoolScope::Case::all: return static_cast<std::int64_t>(photos.size());
    case PoolScope::Case::used:
    case PoolScope::Case::unused: {
        const auto used = std::count_if(photos.begin(), photos.end(), [&](const JSON& photo) {
            return mosaicIDs.contains(stringView(photo, "id"));
        });
        return scope == PoolScope::used ? used : static_cast<std::int64_t>(photos.size()) - used;
    }
    case PoolScope::Case::removed: return static_cast<std::int64_t>(session_.removed().size());
    case PoolScope::Case::leftOut: return static_cast<std::int64_t>(arrayMember(manifest, "left_out").size());
    }
    return 0;
}

std::vector<PoolScope> PhotoPool::offeredScopes() const
{
    std::vector<PoolScope> scopes{PoolScope::all, PoolScope::used, PoolScope::unused, PoolScope::removed};
    // A stored Left out stays selectable when nothing is left out any more.
    if (!arrayMember(session_.manifest(), "left_out").empty() || scope_ == PoolScope::leftOut)
        scopes.push_back(PoolScope::leftOut);
    return scopes;
}

// --- The filter menu ---

std::vector<PhotoPool::Choice> PhotoPool::yearChoices(std::span<const PoolItem> items)
{
    std::map<QString, std::int64_t, std::greater<>> years;
    for (const PoolItem& item : items)
        if (QString year = item.year(); !year.isEmpty())
            ++years[std::move(year)];
    std::vector<Choice> choices;
    choices.reserve(years.size());
    for (auto& [year, count] : years)
        choices.push_back({year, count});
    return choices;
}

std::vector<PhotoPool::Choice> PhotoPool::placeChoices(std::span<const PoolItem> items) const
{
    QHash<QString, std::int64_t> counts;
    for (const PoolItem& item : items)
        if (const PhotoPlaces::Place* place = placeOf(item.id))
            ++counts[place->shortName];
    struct Counted {
        Choice choice;
        std::string name;  // UTF-8, whose byte order is the names' code point order
    };
    std::vector<Counted> places;
    places.reserve(static_cast<std::size_t>(counts.size()));
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        places.push_back({{it.key(), it.value()}, it.key().toStdString()});
    const auto byCountThenName = [](const Counted& a, const Counted& b) {
        if (a.choice.count != b.choice.count)
            return a.choice.count > b.choice.count;
        return a.name < b.name;
    };
    const std::size_t offered = std::min(places.size(), placeChoiceLimit);
    std::partial_sort(places.begin(), places.begin() + static_cast<std::ptrdiff_t>(offered), places.end(),
                      byCountThenName);
    std::vector<Choice> choices;
    choices.reserve(offered);
    for (std::size_t i = 0; i < offered; ++i)
        choices.push_back(std::move(places[i].choice));
    return choices;
}

PhotoPool::FlagCounts PhotoPool::flagCounts(std::span<const PoolItem> items)
{
    FlagCounts counts;
    for (const PoolItem& item : items) {
        counts.favorites += item.isFavorite() ? 1 : 0;
        counts.friends += item.isUpload() ? 1 : 0;
        counts.crops += item.cropNeedsReview() ? 1 : 0;
    }
    return counts;
}

// --- Start values and changes ---

std::pair<PoolScope, PoolFilter> PhotoPool::initialScopeAndFilter()
{
    const QString stored = studioPref(QString::fromLatin1(scopePreference)).value_or(QStringLiteral("all"));
    PoolFilter filter;
    if (stored == QLatin1String("review")) {
        filter.crops = true;
        return {PoolScope::all, filter};
    }
    if (stored == QLatin1String("uploads")) {
        filter.friends = true;
        return {PoolScope::all, filter};
    }
    return {PoolScope::fromRawValue(stored.toStdString()).value_or(PoolScope::all), PoolFilter{}};
}

PoolSort PhotoPool::initialSort()
{
    const auto stored = studioPref(QString::fromLatin1(sortPreference));
    return stored ? PoolSort::fromRawValue(stored->toStdString()).value_or(PoolSort::oldest) : PoolSort::oldest;
}

void PhotoPool::scopeChanged(PoolScope to)
{
    const std::string_view raw = to.rawValue();
    setStudioPref(QString::fromLatin1(scopePreference), QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())));
    session_.clearSelection();
    setAnchor(std::nullopt);
}

void PhotoPool::sortChanged(PoolSort to)
{
    const std::string_view raw = to.rawValue();
    setStudioPref(QString::fromLatin1(sortPreference), QString::fromLatin1(raw.data(), static_cast<qsizetype>(raw.size())));
}

}  // namespace rirazovar
