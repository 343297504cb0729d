#include "engine/shows/length_plan.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <set>
#include <unordered_set>

#include "engine/core/json_members.h"
#include "engine/project/project_store.h"
#include "engine/selection/photo_selection.h"
#include "engine/shows/show_timing.h"

namespace rirazovar::ShowVideo {

std::string_view rawValue(Length length) { return length == Length::shortCut ? "short" : "full"; }

std::optional<Length> length(std::string_view rawValue)
{
    if (rawValue == "short")
        return Length::shortCut;
    if (rawValue == "full")
        return Length::full;
    return std::nullopt;
}

Length lengthFromSettings(const std::optional<JSON>& settings)
{
    if (!settings)
        return Length::shortCut;
    const JSON show = memberOrNull(*settings, "show");
    return stringMember(show, settingsKey) == "full" ? Length::full : Length::shortCut;
}

Length lengthFromStore(const ProjectStore& store)
{
    std::optional<JSON> settings;
    try {
        settings = store.loadSettings();
    } catch (...) {
        // Settings that cannot be read hold no choice: the length stays short.
    }
    return lengthFromSettings(settings);
}

void saveLength(Length length, const ProjectStore& store)
{
    const JSON settings = store.loadSettings();
    JSON show = memberOrNull(settings, "show");
    if (show.kind() != JSON::Kind::object)
        show = JSON::object();
    show.set(settingsKey, JSON(std::string(rawValue(length))));
    (void)store.saveSettings(JSON::object({{"show", std::move(show)}}));
}

std::int64_t Cut::seconds() const { return std::accumulate(sceneSeconds.begin(), sceneSeconds.end(), std::int64_t{0}); }

std::vector<Length> LengthPlan::lengths() const
{
    if (shortCut)
        return {Length::shortCut, Length::full};
    return {Length::full};
}

const Cut& LengthPlan::cut(Length length) const { return length == Length::shortCut && shortCut ? *shortCut : full; }

std::vector<std::string> LengthPlan::featured(Length length) const
{
    if (length == Length::shortCut && shortCut)
        return shortCut->ids;
    return {};
}

namespace {

std::vector<std::string> idsOf(std::span<const JSON> records)
{
    std::vector<std::string> ids;
    ids.reserve(records.size());
    for (const JSON& record : records)
        ids.push_back(stringMember(record, "id").value_or(""));
    return ids;
}

// The year a record is filed under: the first four characters of its date when they are four ASCII
// digits, else the empty text.
std::string yearOf(const JSON& record)
{
    const std::string date = stringMember(record, "date").value_or("");
    if (date.size() < 4 || !std::all_of(date.begin(), date.begin() + 4, [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return date.substr(0, 4);
}

// How many of `count` places each year gets, for years of the given sizes (count at least 1, below the
// sum of the sizes): spread evenly over the years when they are more than the places, else one each and
// the rest in proportion to what each year has beyond its first, largest remainders first.
std::vector<std::int64_t> yearShares(std::span<const std::int64_t> sizes, std::int64_t count)
{
    const auto years = static_cast<std::int64_t>(sizes.size());
    std::vector<std::int64_t> places(sizes.size(), 0);
    if (count < years) {
        for (std::int64_t slot = 0; slot < count; ++slot) {
            const auto at = static_cast<std::size_t>(std::trunc((static_cast<double>(slot) + 0.5) *
                                                                static_cast<double>(years) / static_cast<double>(count)));
            places[at] += 1;
        }
        return places;
    }
    std::fill(places.begin(), places.end(), 1);
    if (count == years)
        return places;
    const std::int64_t photos = std::accumulate(sizes.begin(), sizes.end(), std::int64_t{0});
    const auto rest = static_cast<double>(count - years);
    const auto spare = static_cast<double>(photos - years);
    std::vector<double> fractions(sizes.size());
    std::int64_t given = years;
    for (std::size_t i = 0; i < sizes.size(); ++i) {
        const double quota = rest * static_cast<double>(sizes[i] - 1) / spare;
        const double whole = std::floor(quota);
        places[i] += static_cast<std::int64_t>(whole);
        given += static_cast<std::int64_t>(whole);
        fractions[i] = quota - whole;
    }
    std::vector<std::size_t> order(sizes.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return fractions[a] > fractions[b]; });
    for (const std::size_t year : order) {
        if (given >= count)
            break;
        if (places[year] >= sizes[year])
            continue;
        places[year] += 1;
        given += 1;
    }
    return places;
}

}  // namespace

std::vector<JSON> shortSelection(std::span<const JSON> photos, std::int64_t count)
{
    const auto n = static_cast<std::int64_t>(photos.size());
    const std::int64_t k = std::min(n, std::max<std::int64_t>(count, 0));
    if (k == 0)
        return {};
    if (n <= count)
        return {photos.begin(), photos.end()};

    // Years oldest first, undated last: the empty text sorts first by code, so it is moved behind.
    std::map<std::string, std::vector<JSON>> byYear;
    for (const JSON& photo : photos)
        byYear[yearOf(photo)].push_back(photo);
    std::vector<const std::vector<JSON>*> groups;
    for (const auto& [year, records] : byYear)
        if (!year.empty())
            groups.push_back(&records);
    if (const auto undated = byYear.find(""); undated != byYear.end())
        groups.push_back(&undated->second);

    std::vector<std::int64_t> sizes;
    for (const auto* group : groups)
        sizes.push_back(static_cast<std::int64_t>(group->size()));
    const std::vector<std::int64_t> places = yearShares(sizes, k);

    std::unordered_set<std::string> chosen;
    for (std::size_t i = 0; i < groups.size(); ++i) {
        if (places[i] == 0)
            continue;
        const std::vector<JSON>& group = *groups[i];
        std::vector<JSON> picked;
        try {
            picked = PhotoMath::selectPreferred(group, places[i], 0.7, {});
        } catch (...) {
            // A year whose photos cannot be chosen gives its first ones.
            picked.assign(group.begin(), group.begin() + std::min<std::int64_t>(places[i], sizes[i]));
        }
        for (std::string& id : idsOf(picked))
            chosen.insert(std::move(id));
    }

    std::vector<JSON> selection;
    for (const JSON& photo : photos)
        if (chosen.contains(stringMember(photo, "id").value_or("")))
            selection.push_back(photo);
    return selection;
}

LengthPlan lengthPlan(std::span<const JSON> photos, std::span<const std::string> scenes, std::int64_t pace, bool places)
{
    std::vector<JSON> kept;
    std::set<std::string> seen;
    for (const JSON& photo : photos) {
        const auto id = stringMember(photo, "id");
        if (id && !id->empty() && seen.insert(*id).second)
            kept.push_back(photo);
    }
    static const std::vector<std::string> classicAlone{"classic"};
    const std::span<const std::string> timed = scenes.empty() ? std::span<const std::string>(classicAlone) : scenes;
    const auto sceneCount = static_cast<std::int64_t>(timed.size());

    LengthPlan plan;
    plan.total = static_cast<std::int64_t>(kept.size());
    plan.full = Cut{idsOf(kept), sceneSeconds(kept, timed, pace, places)};
    if (kept.size() < 2 || plan.full.seconds() <= sceneCount * shortOfferedAbove)
        return plan;

    const auto cutOf = [&](std::int64_t size) {
        const std::vector<JSON> selection = shortSelection(kept, size);
        return Cut{idsOf(selection), sceneSeconds(selection, timed, pace, places)};
    };
    Cut best = cutOf(1);
    std::int64_t low = 1;
    std::int64_t high = plan.total - 1;
    while (low <= high) {
        const std::int64_t middle = (low + high) / 2;
        Cut tried = cutOf(middle);
        if (tried.seconds() <= sceneCount * shortSeconds) {
            best = std::move(tried);
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    plan.shortCut = std::move(best);
    return plan;
}

}  // namespace rirazovar::ShowVideo
