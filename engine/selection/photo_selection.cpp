#include "engine/selection/photo_selection.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <span>
#include <string_view>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/selection/photo_keys.h"
#include "engine/selection/photo_orderings.h"
#include "engine/selection/text_numbers.h"

namespace rirazovar::PhotoMath {

namespace {

// A record with everything the choices compare, read once per call: the choices sort and compare the
// same records many times, and reading a number out of a record means parsing its text.
struct Candidate {
    const JSON* record;
    std::string_view id;        // a view into the caller's records, which stay unchanged during a call
    double score;
    std::uint32_t index;        // position in the caller's records; every pool lists candidates in this order
    std::uint32_t idNumber;     // the same for records with the same id, so chosen ids fit in a bit vector
    std::uint32_t qualityRank;  // place in the quality order of all the call's records; equal for equals
    std::uint32_t yearRank;     // place of the year key among all year keys, in code-point order
    std::uint32_t dayNumber;    // the same for records with the same day key (which fixes the year key too)
    bool favorite;
    bool pinned;
};

using Pool = std::vector<const Candidate*>;

struct Candidates {
    std::vector<Candidate> all;
    std::size_t distinctIDs = 0;
    // Only when people are read: the people in the order they are first named, and who each record
    // names, as numbers of people; the lists of all records lie in one array, record k's from
    // namedFrom[k] to namedFrom[k + 1].
    std::size_t people = 0;
    std::vector<std::uint32_t> namedFrom;
    std::vector<std::uint32_t> namedPeople;

    [[nodiscard]] std::span<const std::uint32_t> named(const Candidate* candidate) const
    {
        const std::uint32_t from = namedFrom[candidate->index];
        return std::span(namedPeople).subspan(from, namedFrom[candidate->index + 1] - from);
    }
};

// Ranks every candidate in the quality order; equal candidates (same score and id) share a rank.
void rankByQuality(std::vector<Candidate>& candidates)
{
    // Sorting positions and scores, not the candidates, keeps the sort within a small array; ids are
    // read only where scores tie.
    struct Entry {
        double score;
        std::uint32_t index;
    };
    std::vector<Entry> order;
    order.reserve(candidates.size());
    for (const Candidate& candidate : candidates)
        order.push_back({candidate.score, candidate.index});
    const auto before = [&](const Entry& a, const Entry& b) {
        return Keys::qualityBefore(a.score, candidates[a.index].id, b.score, candidates[b.index].id);
    };
    std::sort(order.begin(), order.end(), before);
    std::uint32_t rank = 0;
    for (std::size_t position = 0; position < order.size(); ++position) {
        if (position > 0 && before(order[position - 1], order[position]))
            ++rank;
        candidates[order[position].index].qualityRank = rank;
    }
}

enum class People { ignored, read };

Candidates readCandidates(std::span<const JSON> records, std::span<const std::string> pinnedIDs, People people)
{
    // Records are numbered with 32 bits; no pool comes near that.
    if (records.size() >= UINT32_MAX)
        throw std::length_error("too many photo records");
    TextNumbers ids(records.size());
    TextNumbers days(records.size() / 4);
    TextNumbers years;
    TextNumbers persons;
    Candidates candidates;
    candidates.all.reserve(records.size());
    if (people == People::read)
        candidates.namedFrom.reserve(records.size() + 1);
    static constexpr std::string_view keys[] = {"id", "score", "favorite", "date", "persons"};
    for (std::size_t index = 0; index < records.size(); ++index) {
        const JSON* members[std::size(keys)];
        Keys::findMembers(records[index], keys, members);
        const std::string_view id = Keys::view(members[0]);
        const std::string_view date = Keys::view(members[3]);
        candidates.all.push_back(Candidate{
            .record = &records[index],
            .id = id,
            .score = Keys::number(members[1]),
            .index = static_cast<std::uint32_t>(index),
            .idNumber = ids.number(id),
            .qualityRank = 0,
            .yearRank = years.number(Keys::yearKey(date)),
            .dayNumber = days.number(Keys::dayKey(date)),
            .favorite = members[2] != nullptr && members[2]->truthy(),
            .pinned = false,
        });
        // Read now, while the record is in the cache.
        if (people == People::read) {
            candidates.namedFrom.push_back(static_cast<std::uint32_t>(candidates.namedPeople.size()));
            Keys::forEachName(members[4],
                              [&](std::string_view name) { candidates.namedPeople.push_back(persons.number(name)); });
        }
    }
    if (people == People::read)
        candidates.namedFrom.push_back(static_cast<std::uint32_t>(candidates.namedPeople.size()));
    candidates.people = persons.size();
    candidates.distinctIDs = ids.size();

    std::vector<bool> pinned(ids.size(), false);
    for (const std::string& id : pinnedIDs)
        if (const auto number = ids.find(id))
            pinned[*number] = true;
    // Years are taken in code-point order of their keys (string_view compares bytes as unsigned).
    std::vector<std::uint32_t> byKey(years.size());
    for (std::uint32_t year = 0; year < byKey.size(); ++year)
        byKey[year] = year;
    std::sort(byKey.begin(), byKey.end(), [&](auto a, auto b) { return years.text(a) < years.text(b); });
    std::vector<std::uint32_t> rankOfYear(byKey.size());
    for (std::uint32_t rank = 0; rank < byKey.size(); ++rank)
        rankOfYear[byKey[rank]] = rank;
    for (Candidate& candidate : candidates.all) {
        candidate.pinned = pinned[candidate.idNumber];
        candidate.yearRank = rankOfYear[candidate.yearRank];
    }
    rankByQuality(candidates.all);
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

// The records of a pool whose ids are not the id of any taken record, in the pool's order.
Pool withoutIDsOf(const Pool& pool, const Pool& taken, std::size_t distinctIDs)
{
    IDSet ids(distinctIDs);
    for (const Candidate* candidate : taken)
        ids.insert(candidate);
    Pool rest;
    for (const Candidate* candidate : pool)
        if (!ids.contains(candidate))
            rest.push_back(candidate);
    return rest;
}

void tooFewSlots()
{
    throw EngineError(
        localized("This density has too few slots to retain your replacements. Choose a higher density."));
}

Pool diverse(const Pool& pool, std::int64_t count)
{
    if (count <= 0 || pool.empty())
        return {};

    // Each day's photos together, best first; stable, so equal photos keep the pool's order. The sort
    // runs on packed keys rather than on the candidates, which lie farther apart in memory.
    struct Entry {
        std::uint64_t key;  // day number above, quality rank below: each fits 32 bits for any real pool
        const Candidate* candidate;
    };
    std::vector<Entry> entries;
    entries.reserve(pool.size());
    for (const Candidate* candidate : pool)
        entries.push_back(
            {(static_cast<std::uint64_t>(candidate->dayNumber) << 32) | candidate->qualityRank, candidate});
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.key < b.key; });
    Pool byDay;
    byDay.reserve(entries.size());
    for (const Entry& entry : entries)
        byDay.push_back(entry.candidate);

    // The days by year, and within a year by their best photo; days whose best photos tie keep the
    // order of their first appearance in the pool (its smallest index, as the pool is in input order).
    struct Day {
        std::size_t begin;
        std::size_t end;
        std::uint32_t yearRank;
        std::uint32_t bestRank;
        std::uint32_t firstIndex;
    };
    std::vector<Day> days;
    for (std::size_t position = 0; position < byDay.size();) {
        const Candidate* best = byDay[position];
        Day day{.begin = position, .end = position, .yearRank = best->yearRank, .bestRank = best->qualityRank,
                .firstIndex = best->index};
        while (day.end < byDay.size() && byDay[day.end]->dayNumber == best->dayNumber) {
            day.firstIndex = std::min(day.firstIndex, byDay[day.end]->index);
            ++day.end;
        }
        days.push_back(day);
        position = day.end;
    }
    std::sort(days.begin(), days.end(), [](const Day& a, const Day& b) {
        if (a.yearRank != b.yearRank)
            return a.yearRank < b.yearRank;
        if (a.bestRank != b.bestRank)
            return a.bestRank < b.bestRank;
        return a.firstIndex < b.firstIndex;
    });

    // Each year's queue: pass k takes the k-th best photo of every day that still has one, days in
    // their order. The queues lie one after another, years in code-point order of their keys.
    Pool queues;
    queues.reserve(byDay.size());
    std::vector<std::size_t> yearStarts;
    std::vector<Day> open;
    for (std::size_t first = 0; first < days.size();) {
        std::size_t last = first;
        while (last < days.size() && days[last].yearRank == days[first].yearRank)
            ++last;
        yearStarts.push_back(queues.size());
        open.assign(days.begin() + static_cast<std::ptrdiff_t>(first),
                    days.begin() + static_cast<std::ptrdiff_t>(last));
        while (!open.empty()) {
            std::size_t kept = 0;
            for (Day& day : open) {
                queues.push_back(byDay[day.begin++]);
                if (day.begin < day.end)
                    open[kept++] = day;
            }
            open.resize(kept);
        }
        first = last;
    }
    yearStarts.push_back(queues.size());

    // Passes over the years: each takes the head of every year's queue that is not yet empty.
    struct Queue {
        std::size_t head;
        std::size_t end;
    };
    std::vector<Queue> years;
    for (std::size_t year = 0; year + 1 < yearStarts.size(); ++year)
        years.push_back({yearStarts[year], yearStarts[year + 1]});
    Pool chosen;
    chosen.reserve(static_cast<std::size_t>(std::min(count, size(pool))));
    while (size(chosen) < count && !years.empty()) {
        std::size_t kept = 0;
        for (Queue& year : years) {
            if (size(chosen) == count)
                break;
            chosen.push_back(queues[year.head++]);
            if (year.head < year.end)
                years[kept++] = year;
        }
        years.resize(kept);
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
    if (size(chosen) < target)  // too few others: favourites take their slots
        append(chosen, diverse(withoutIDsOf(favorites, chosen, distinctIDs), target - size(chosen)));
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

    // Every pinned record counts as an appearance of each person it names.
    const auto named = [&](const Candidate* candidate) { return candidates.named(candidate); };
    const std::size_t people = candidates.people;
    std::vector<std::int64_t> appearances(people, 0);
    for (const Candidate* candidate : chosen)
        for (const std::uint32_t person : named(candidate))
            ++appearances[person];

    IDSet chosenIDs(distinctIDs);
    for (const Candidate* candidate : chosen)
        chosenIDs.insert(candidate);
    std::vector<Pool> groups(people);
    for (const Candidate& candidate : candidates.all) {
        if (chosenIDs.contains(&candidate))
            continue;
        for (const std::uint32_t person : named(&candidate))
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
    std::vector<std::size_t> firstPosition(distinctIDs);  // by id number; each queue writes its own entries
    for (std::size_t person = 0; person < people; ++person) {
        const Pool& group = groups[person];
        Pool queue = byQuality(group, quotas[person], favoriteShare, distinctIDs);
        append(queue, byQuality(withoutIDsOf(group, queue, distinctIDs), size(group), favoriteShare, distinctIDs));

        // Ties go by the first place of the record's id in the queue, so that records sharing an id stay
        // together and distinct ids keep their order.
        for (std::size_t position = queue.size(); position-- > 0;)
            firstPosition[queue[position]->idNumber] = position;
        std::stable_sort(queue.begin(), queue.end(), [&](const Candidate* a, const Candidate* b) {
            const std::size_t namesA = named(a).size();
            const std::size_t namesB = named(b).size();
            if (namesA != namesB)
                return namesA > namesB;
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
        for (const std::uint32_t person : named(pick))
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
    const Candidates candidates = readCandidates(records, {}, People::ignored);
    return asRecords(diverse(everyone(candidates), count));
}

std::vector<JSON> selectByQuality(std::span<const JSON> records, std::int64_t count, double favoriteShare,
                                  std::span<const std::string> pinnedIDs)
{
    const Candidates candidates = readCandidates(records, pinnedIDs, People::ignored);
    return asRecords(byQuality(everyone(candidates), count, favoriteShare, candidates.distinctIDs));
}

std::vector<JSON> selectShared(std::span<const JSON> records, std::int64_t count, double favoriteShare,
                               std::span<const std::string> pinnedIDs)
{
    const Candidates candidates = readCandidates(records, pinnedIDs, People::read);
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
