#include "engine/composition/arrangement.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "engine/core/json_members.h"
#include "engine/core/sha256.h"
#include "engine/core/utf8.h"

namespace rirazovar::Layout {

namespace {

// How far back the arrangement looks for neighbours, and how many photos of the pool it weighs.
constexpr std::size_t lookBack = 60;
constexpr std::size_t candidateCount = 50;
// A placed cell is a neighbour within 1.6 cell sides on both axes: the touching ring, not two pitches.
constexpr double neighbourReach = 1.6;
constexpr double sameDayPenalty = 10.0;
constexpr double colourReach = 65.0;
// A repeat within this many pitches of another copy of the photo is penalised.
constexpr double repeatReach = 6.0;

// The first ten characters of the date: its day.
std::string dayOf(const JSON& photo)
{
    const auto date = stringMember(photo, "date").value_or("");
    std::size_t index = 0;
    for (int count = 0; count < 10 && index < date.size(); ++count)
        (void)UTF8::decode(date, index);
    return date.substr(0, index);
}

std::vector<double> colourOf(const JSON& photo)
{
    std::vector<double> colour;
    const auto* value = photo.find("color");
    if (!value)
        return colour;
    if (const auto elements = value->asArray())
        for (const auto& element : *elements)
            if (const auto number = element.asDouble())
                colour.push_back(*number);
    return colour;
}

double closeness(const std::vector<double>& a, const std::vector<double>& b)
{
    double squares = 0;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        squares += (a[i] - b[i]) * (a[i] - b[i]);
    return std::max(0.0, colourReach - std::sqrt(squares)) / colourReach;
}

// What the arrangement reads of a photo, read once.
struct Traits {
    std::string key;
    std::string day;
    std::vector<double> colour;
};

Traits traitsOf(const JSON& photo) { return {arrangementKey(photo), dayOf(photo), colourOf(photo)}; }

std::int64_t positionKey(std::int64_t x, std::int64_t y) { return (y + 10000) * 100000 + (x + 10000); }

}  // namespace

std::string arrangementKey(const JSON& photo) { return sha256Hex(stringMember(photo, "id").value_or("")); }

double colourCloseness(const JSON& a, const JSON& b) { return closeness(colourOf(a), colourOf(b)); }

Placement arrange(const std::vector<JSON>& photos, const std::vector<Cell>& cells)
{
    std::vector<Traits> traits;
    traits.reserve(photos.size());
    for (const auto& photo : photos)
        traits.push_back(traitsOf(photo));
    std::vector<std::size_t> pool(photos.size());
    for (std::size_t i = 0; i < pool.size(); ++i)
        pool[i] = i;
    std::stable_sort(pool.begin(), pool.end(), [&](auto a, auto b) { return traits[a].key < traits[b].key; });

    Placement placement;
    std::vector<std::size_t> placedPhotos;  // index into photos of each placed pair
    for (const auto& cell : cells) {
        if (pool.empty())
            break;
        std::vector<std::size_t> neighbours;
        const auto from = placement.size() > lookBack ? placement.size() - lookBack : 0;
        for (auto i = from; i < placement.size(); ++i) {
            const auto& other = placement[i].first;
            if (std::abs(static_cast<double>(other.x - cell.x)) < neighbourReach * static_cast<double>(cell.w) &&
                std::abs(static_cast<double>(other.y - cell.y)) < neighbourReach * static_cast<double>(cell.h))
                neighbours.push_back(placedPhotos[i]);
        }
        const auto candidates = std::min(candidateCount, pool.size());
        std::size_t best = 0;
        double bestScore = 0;
        for (std::size_t c = 0; c < candidates; ++c) {
            const auto& candidate = traits[pool[c]];
            double score = 0;
            for (const auto neighbour : neighbours) {
                if (traits[neighbour].day == candidate.day)
                    score += sameDayPenalty;
                score += closeness(candidate.colour, traits[neighbour].colour);
            }
            if (c == 0 || score < bestScore) {
                best = c;
                bestScore = score;
            }
        }
        const auto chosen = pool[best];
        pool.erase(pool.begin() + static_cast<std::ptrdiff_t>(best));
        placement.emplace_back(cell, photos[chosen]);
        placedPhotos.push_back(chosen);
    }
    return placement;
}

Placement fills(const Placement& placement, const PillowImage& mask)
{
    Placement result;
    if (placement.empty())
        return result;
    const auto side = placement.front().first.w;
    if (side < 1)
        return result;
    const auto pitch = side + 2;
    const Coverage coverage(mask);
    if (!coverage.box)
        return result;
    const auto& box = *coverage.box;
    const auto phase = [&](std::int64_t value) { return ((value % pitch) + pitch) % pitch; };

    struct Use {
        double x, y;
    };
    std::unordered_map<std::int64_t, std::size_t> occupied;  // position key → placement index
    std::vector<std::vector<Use>> uses(placement.size());
    std::vector<std::vector<double>> colours(placement.size());
    const auto grid = [&](std::int64_t value) { return static_cast<double>(value) / static_cast<double>(pitch); };
    for (std::size_t i = 0; i < placement.size(); ++i) {
        const auto& cell = placement[i].first;
        occupied[positionKey(cell.x, cell.y)] = i;
        uses[i].push_back({grid(cell.x), grid(cell.y)});
        colours[i] = colourOf(placement[i].second);
    }

    const auto startX = firstLine(phase(placement.front().first.x), box.minX, pitch);
    const auto startY = firstLine(phase(placement.front().first.y), box.minY, pitch);
    for (auto y = startY; y <= box.maxY; y += pitch)
        for (auto x = startX; x <= box.maxX; x += pitch) {
            if (occupied.contains(positionKey(x, y)))
                continue;
            const auto sum = coverage.sum(x, y, side);
            if (2 * sum >= 255 * side * side || sum < 510 * side)
                continue;
            std::vector<std::size_t> neighbours;
            for (std::int64_t dy = -1; dy <= 1; ++dy)
                for (std::int64_t dx = -1; dx <= 1; ++dx)
                    if (dx != 0 || dy != 0)
                        if (const auto at = occupied.find(positionKey(x + dx * pitch, y + dy * pitch)); at != occupied.end())
                            neighbours.push_back(at->second);
            const Use here{grid(x), grid(y)};
            std::size_t best = 0;
            double bestScore = 0;
            for (std::size_t i = 0; i < placement.size(); ++i) {
                double score = 0.5 * static_cast<double>(uses[i].size());
                for (const auto& use : uses[i]) {
                    const auto distance = std::sqrt((here.x - use.x) * (here.x - use.x) + (here.y - use.y) * (here.y - use.y));
                    if (distance < repeatReach)
                        score += 10.0 * (repeatReach - distance) * (repeatReach - distance);
                }
                for (const auto neighbour : neighbours)
                    score += closeness(colours[i], colours[neighbour]);
                if (i == 0 || score < bestScore) {
                    best = i;
                    bestScore = score;
                }
            }
            occupied[positionKey(x, y)] = best;
            uses[best].push_back(here);
            result.emplace_back(Cell{x, y, side, side}, placement[best].second);
        }
    return result;
}

}  // namespace rirazovar::Layout
