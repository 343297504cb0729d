#include "engine/selection/photo_selection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/selection/photo_keys.h"
#include "engine/selection/photo_orderings.h"

namespace rirazovar::PhotoMath {

namespace {

// A record with everything the choices compare, read once per call: the choices sort and compare the
// same records many times, and reading a number out of a record means parsing its text.
struct Candidate {
    const JSON* record;
    std::size_t index;     // position in the caller's records
    std::string id;
    std::size_t idNumber;  // the same for records with the same id, so chosen ids fit in a bit vector
    double score;
    bool favorite;
    bool pinned;
    std::string date;
    std::string_view year;  // keys into date
    std::string_view day;
    std::vector<std::size_t> people;  // one entry per "persons" name, as indices into the call's people
};

using Pool = std::vector<const Candidate*>;

struct Candidates {
    std::vector<Candidate> all;
    std::size_t distinctIDs = 0;
};

Candidates readCandidates(std::span<const JSON> records, std::span<const std::string> pinnedIDs)
{
    const std::unordered_set<std::string_view> pinned(pinnedIDs.begin(), pinnedIDs.end());
    Candidates candidates;
    candidates.all.reserve(records.size());
    for (std::size_t index = 0; index < records.size(); ++index) {
        const JSON& record = records[index];
        const JSON* favorite = record.find("favorite");
        Candidate& candidate = candidates.all.emplace_back(Candidate{
            .record = &record,
            .index = index,
            .id = photoID(record),
            .idNumber = 0,
            .score = score(record),
            .favorite = favorite != nullptr && favorite->truthy(),
            .pinned = false,
            .date = Keys::date(record),
            .year = {},
            .day = {},
            .people = {},
        });
        candidate.pinned = !pinned.empty() && pinned.contains(candidate.id);
    }
    // Views into the candidates' own strings: taken once the vector no longer moves.
    std::unordered_map<std::string_view, std::size_t> numbers;
    for (Candidate& candidate : candidates.all) {
        candidate.year = Keys::yearKey(candidate.date);
        candidate.day = Keys::dayKey(candidate.date);
        candidate.idNumber = numbers.try_emplace(candidate.id, numbers.size()).first->second;
    }
    candidates.distinctIDs = numbers.size();
    return candidates;
}

Pool everyone(const Candidates& candidates)
{
    Pool pool;
    pool.reserve(candidates.all.size());
    for (const Candidate& candidate : candidates.all)
        pool.push_back(&candidate);
    return pool;
}

std::vector<JSON> asRecords(const Pool& pool)
{
    std::vector<JSON> result;
    result.reserve(pool.size());
    for (const Candidate* candidate : pool)
        result.push_back(*candidate->record);
    return result;
}

bool better(const Candidate* a, const Candidate* b)
{
    return Keys::qualityBefore(a->score, a->id, b->score, b->id);
}

std::int64_t size(const Pool& pool)
{
    return static_cast<std::int64_t>(pool.size());
}

void append(Pool& pool, const Pool& more)
{
    pool.insert(pool.end(), more.begin(), more.end());
}

// Records whose ids are marked, by id number.
class IDSet {
public:
    explicit IDSet(std::size_t distinctIDs) : marked_(distinctIDs, false) {}
    void insert(const Candidate* candidate) { marked_[candidate->idNumber] = true; }
    [[nodiscard]] bool contains(const Candidate* candidate) const { return marked_[candidate->idNumber]; }

private:
    std::vector<bool> marked_;
};

void tooFewSlots()
{
    throw EngineError(localized("This density has too few slots to retain your replacements. Choose a higher density."));
}

Pool diverse(const Pool& pool, std::int64_t count)
{
    if (count <= 0 || pool.empty())
        return {};

    struct Day {
        Pool photos;
    };
    struct Year {
        std::string_view key;
        std::vector<Day> days;  // in the order of their first appearance, until sorted
        std::unordered_map<std::string_view, std::size_t> dayIndex;
        Pool queue;
        std::size_t head = 0;
    };
    std::vector<Year> years;
    std::unordered_map<std::string_view, std::size_t> yearIndex;
    for (const Candidate* candidate : pool) {
        const auto [yearAt, newYear] = yearIndex.try_emplace(candidate->year, years.size());
        if (newYear)
            years.push_back(Year{.key = candidate->year, .days = {}, .dayIndex = {}, .queue = {}});
        Year& year = years[yearAt->second];
        const auto [dayAt, newDay] = year.dayIndex.try_emplace(candidate->day, year.days.size());
        if (newDay)
            year.days.emplace_back();
        year.days[dayAt->second].photos.push_back(candidate);
    }

    for (Year& year : years) {
        for (Day& day : year.days)
            std::stable_sort(day.photos.begin(), day.photos.end(), better);
        std::stable_sort(year.days.begin(), year.days.end(),
                         [](const Day& a, const Day& b) { return better(a.photos.front(), b.photos.front()); });
        // Pass k takes the k-th best photo of every day that has one, days in their order.
        std::vector<const Day*> open;
        for (const Day& day : year.days)
            open.push_back(&day);
        for (std::size_t pass = 0; !open.empty(); ++pass) {
            std::vector<const Day*> next;
            for (const Day* day : open) {
                year.queue.push_back(day->photos[pass]);
                if (pass + 1 < day->photos.size())
                    next.push_back(day);
            }
            open = std::move(next);
        }
    }

    std::sort(years.begin(), years.end(), [](const Year& a, const Year& b) { return a.key < b.key; });
    std::vector<Year*> open;
    for (Year& year : years)
        open.push_back(&year);
    Pool chosen;
    while (size(chosen) < count && !open.empty()) {
        std::vector<Year*> next;
        for (Year* year : open) {
            if (size(chosen) == count)
                break;
            chosen.push_back(year->queue[year->head++]);
            if (year->head < year->queue.size())
                next.push_back(year);
        }
        open = std::move(next);
    }
    return chosen;
}

// The favourite slots: favoriteShare of the target rounded up, less the pinned favourites, within what
// is left after the pinned records and what the favourites can fill.
std::int64_t favoriteSlots(double favoriteShare, std::int64_t target, std::int64_t pinned,
                           std::int64_t pinnedFavorites, std::int64_t favorites)
{
    // Clamping the wanted number to 0…target changes no result for a finite share (the caps below
    // decide either way) and gives a share that is not a number no slots.
    const double product = std::ceil(favoriteShare * static_cast<double>(target));
    std::int64_t wanted = 0;
    if (product >= static_cast<double>(target))
        wanted = target;
    else if (product > 0)
        wanted = static_cast<std::int64_t>(product);
    return std::max<std::int64_t>(0, std::min({wanted - pinnedFavorites, target - pinned, favorites}));
}

Pool byQuality(const Pool& pool, std::int64_t count, double favoriteShare, std::size_t distinctIDs)
{
    const std::int64_t target = std::min(count, size(pool));
    Pool chosen;
    for (const Candidate* candidate : pool)
        if (candidate->pinned)
            chosen.push_back(candidate);
    // Signed on purpose: a negative count leaves no room even for zero pinned records.
    if (size(chosen) > target)
        tooFewSlots();

    Pool favorites;
    Pool others;
    for (const Candidate* candidate : pool)
        if (!candidate->pinned)
            (candidate->favorite ? favorites : others).push_back(candidate);
    const auto pinnedFavorites = std::count_if(chosen.begin(), chosen.end(), [](auto c) { return c->favorite; });

    append(chosen, diverse(favorites, favoriteSlots(favoriteShare, target, size(chosen), pinnedFavorites,
                                                    size(favorites))));
    append(chosen, diverse(others, target - size(chosen)));
    if (size(chosen) < target) {
        // Too few others: favourites take their slots.
        IDSet taken(distinctIDs);
        for (const Candidate* candidate : chosen)
            taken.insert(candidate);
        Pool rest;
        for (const Candidate* candidate : favorites)
            if (!taken.contains(candidate))
                rest.push_back(candidate);
        append(chosen, diverse(rest, target - size(chosen)));
    }
    return chosen;
}

Pool shared(const Candidates& candidates, std::int64_t count, double favoriteShare)
{
    const std::size_t distinctIDs = candidates.distinctIDs;
    const std::int64_t target = std::min(count, static_cast<std::int64_t>(candidates.all.size()));
    Pool chosen;
    for (const Candidate& candidate : candidates.all)
        if (candidate.pinned)
            chosen.push_back(&candidate);
    if (size(chosen) > target)
        tooFewSlots();

    // The people in the order they are first named; every pinned record counts as an appearance.
    std::vector<std::size_t> personCount(candidates.all.size(), 0);
    std::unordered_map<std::string, std::size_t> personIndex;
    std::vector<std::vector<std::size_t>> named(candidates.all.size());
    for (const Candidate& candidate : candidates.all) {
        for (std::string& name : persons(*candidate.record))
            named[candidate.index].push_back(personIndex.try_emplace(std::move(name), personIndex.size()).first->second);
        personCount[candidate.index] = named[candidate.index].size();
    }
    const std::size_t people = personIndex.size();
    std::vector<std::int64_t> appearances(people, 0);
    for (const Candidate* candidate : chosen)
        for (const std::size_t person : named[candidate->index])
            ++appearances[person];

    IDSet chosenIDs(distinctIDs);
    for (const Candidate* candidate : chosen)
        chosenIDs.insert(candidate);
    std::vector<Pool> groups(people);
    for (const Candidate& candidate : candidates.all) {
        if (chosenIDs.contains(&candidate))
            continue;
        for (const std::size_t person : named[candidate.index])
            if (groups[person].empty() || groups[person].back() != &candidate)  // once per record
                groups[person].push_back(&candidate);
    }

    // Quotas: the smallest groups first, each taking an even share of what is left, so that a person
    // with few photos leaves the rest to the others.
    std::vector<std::size_t> bySize(people);
    for (std::size_t person = 0; person < people; ++person)
        bySize[person] = person;
    std::stable_sort(bySize.begin(), bySize.end(),
                     [&](std::size_t a, std::size_t b) { return groups[a].size() < groups[b].size(); });
    std::vector<std::int64_t> quotas(people, 0);
    std::int64_t remaining = target - size(chosen);
    auto left = static_cast<std::int64_t>(people);
    for (const std::size_t person : bySize) {
        const std::int64_t share = (remaining + left - 1) / left;  // never negative: remaining starts ≥ 0
        quotas[person] = std::min(std::max<std::int64_t>(share, 0), size(groups[person]));
        remaining -= quotas[person];
        --left;
    }

    // Queues: the person's best photos up to the quota, then the rest by quality; photos that name
    // more people first.
    std::vector<Pool> queues(people);
    for (std::size_t person = 0; person < people; ++person) {
        const Pool& group = groups[person];
        Pool queue = byQuality(group, quotas[person], favoriteShare, distinctIDs);
        IDSet lead(distinctIDs);
        for (const Candidate* candidate : queue)
            lead.insert(candidate);
        Pool rest;
        for (const Candidate* candidate : group)
            if (!lead.contains(candidate))
                rest.push_back(candidate);
        append(queue, byQuality(rest, size(group), favoriteShare, distinctIDs));

        std::unordered_map<std::size_t, std::size_t> firstPosition;
        for (std::size_t position = 0; position < queue.size(); ++position)
            firstPosition.try_emplace(queue[position]->idNumber, position);
        std::stable_sort(queue.begin(), queue.end(), [&](const Candidate* a, const Candidate* b) {
            if (personCount[a->index] != personCount[b->index])
                return personCount[a->index] > personCount[b->index];
            return firstPosition[a->idNumber] < firstPosition[b->idNumber];
        });
        queues[person] = std::move(queue);
    }

    // Picking: always for the person seen least so far; a tie goes to the person named first.
    std::vector<std::size_t> cursors(people, 0);
    while (size(chosen) < target) {
        std::optional<std::size_t> winner;
        for (std::size_t person = 0; person < people; ++person) {
            const Pool& queue = queues[person];
            std::size_t& cursor = cursors[person];
            while (cursor < queue.size() && chosenIDs.contains(queue[cursor]))
                ++cursor;
            if (cursor < queue.size() && (!winner || appearances[person] < appearances[*winner]))
                winner = person;
        }
        if (!winner)
            break;
        const Candidate* pick = queues[*winner][cursors[*winner]++];
        chosen.push_back(pick);
        chosenIDs.insert(pick);
        for (const std::size_t person : named[pick->index])
            ++appearances[person];
    }

    if (size(chosen) < target) {
        // What the people leave (including every photo that names nobody) is filled by quality.
        Pool rest;
        for (const Candidate& candidate : candidates.all)
            if (!chosenIDs.contains(&candidate))
                rest.push_back(&candidate);
        append(chosen, byQuality(rest, target - size(chosen), favoriteShare, distinctIDs));
    }
    return chosen;
}

}  // namespace

std::vector<JSON> selectDiverse(std::span<const JSON> records, std::int64_t count)
{
    if (count <= 0)
        return {};
    const Candidates candidates = readCandidates(records, {});
    return asRecords(diverse(everyone(candidates), count));
}

std::vector<JSON> selectByQuality(std::span<const JSON> records, std::int64_t count, double favoriteShare,
                                  std::span<const std::string> pinnedIDs)
{
    const Candidates candidates = readCandidates(records, pinnedIDs);
    return asRecords(byQuality(everyone(candidates), count, favoriteShare, candidates.distinctIDs));
}

std::vector<JSON> selectShared(std::span<const JSON> records, std::int64_t count, double favoriteShare,
                               std::span<const std::string> pinnedIDs)
{
    const Candidates candidates = readCandidates(records, pinnedIDs);
    return asRecords(shared(candidates, count, favoriteShare));
}

std::vector<JSON> selectPreferred(std::span<const JSON> records, std::int64_t count, double favoriteShare,
                                  std::span<const std::string> pinnedIDs)
{
    const bool namesPersons = std::any_of(records.begin(), records.end(), [](const JSON& record) {
        const JSON* persons = record.find("persons");
        return persons != nullptr && persons->kind() == JSON::Kind::array;
    });
    if (namesPersons)
        return selectShared(records, count, favoriteShare, pinnedIDs);
    return selectByQuality(records, count, favoriteShare, pinnedIDs);
}

}  // namespace rirazovar::PhotoMath
