#include "engine/composition/grid.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/parallel_reduce.h>

#include <algorithm>
#include <limits>

#include "engine/composition/occasion_mask.h"
#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"

namespace rirazovar::Layout {

namespace {

constexpr std::int64_t smallestPitch = 24;
constexpr std::int64_t openPitchLimit = 180;     // exclusive
constexpr std::int64_t fittedPitchLimit = 399;   // inclusive
// An open cell lies inside the occasion when this share of its pixels is brighter than the threshold.
constexpr std::uint8_t brightLevel = 220;
constexpr double insideShare = 0.998;

EngineError noGrid() { return EngineError(localized("No grid fits this occasion.")); }

// A summed-area table over any per-pixel value of a one-band mask: each row's running sums with rows
// on every core, then the sums down each column with columns on every core (whole numbers: the same
// table as one pass row by row).
template <typename Value>
SummedAreaTable summedArea(const PillowImage& mask, Value value)
{
    const auto width = mask.width(), height = mask.height();
    const auto stride = width + 1;
    SummedAreaTable table(static_cast<std::size_t>(stride * (height + 1)));
    const auto pixels = mask.pixels();
    std::fill_n(table.data(), stride, std::int64_t{0});
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, height), [&](const tbb::blocked_range<std::int64_t>& rows) {
        for (auto y = rows.begin(); y != rows.end(); ++y) {
            const auto* row = pixels.data() + y * width;
            auto* here = table.data() + (y + 1) * stride;
            std::int64_t running = 0;
            here[0] = 0;
            for (std::int64_t x = 0; x < width; ++x) {
                running += value(row[x]);
                here[x + 1] = running;
            }
        }
    });
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(1, stride, 512), [&](const tbb::blocked_range<std::int64_t>& columns) {
        for (std::int64_t y = 2; y <= height; ++y) {
            const auto* above = table.data() + (y - 1) * stride;
            auto* here = table.data() + y * stride;
            for (auto x = columns.begin(); x != columns.end(); ++x)
                here[x] += above[x];
        }
    });
    return table;
}

std::int64_t squareSum(const SummedAreaTable& table, std::int64_t width, std::int64_t height, std::int64_t x,
                       std::int64_t y, std::int64_t size)
{
    const auto x0 = std::clamp<std::int64_t>(x, 0, width), x1 = std::clamp<std::int64_t>(x + size, 0, width);
    const auto y0 = std::clamp<std::int64_t>(y, 0, height), y1 = std::clamp<std::int64_t>(y + size, 0, height);
    if (x0 >= x1 || y0 >= y1)
        return 0;
    const auto stride = width + 1;
    return table[y1 * stride + x1] - table[y0 * stride + x1] - table[y1 * stride + x0] + table[y0 * stride + x0];
}

struct Candidate {
    std::int64_t error = 0;
    std::int64_t loss = 0;
    std::int64_t pitch = 0;
    std::int64_t ox = 0;
    std::int64_t oy = 0;
};

bool covered(std::int64_t sum, std::int64_t side) { return 2 * sum >= 255 * side * side; }

// Visits the squares of a fitted grid of pitch p laid from (firstX, firstY) over the box.
template <typename Visit>
void eachSquare(const Coverage::Box& box, std::int64_t firstX, std::int64_t firstY, std::int64_t pitch, Visit visit)
{
    for (auto y = firstY; y <= box.maxY; y += pitch)
        for (auto x = firstX; x <= box.maxX; x += pitch)
            visit(x, y);
}

Grid fittedGridOf(std::int64_t target, const PillowImage& mask, std::string_view occasion)
{
    (void)Engine::validOccasion(occasion);
    const Coverage coverage(mask);
    if (!coverage.box)
        throw noGrid();
    const auto& box = *coverage.box;

    // Coarse pass: grids on multiples of the pitch, counted on every core, then compared in order.
    std::vector<std::int64_t> coarseCounts(static_cast<std::size_t>(fittedPitchLimit - smallestPitch + 1));
    tbb::parallel_for(smallestPitch, fittedPitchLimit + 1, [&](std::int64_t pitch) {
        const auto side = pitch - 2;
        std::int64_t count = 0;
        const auto startX = (box.minX / pitch) * pitch, startY = (box.minY / pitch) * pitch;
        eachSquare(box, startX, startY, pitch, [&](auto x, auto y) {
            if (covered(coverage.sum(x, y, side), side))
                ++count;
        });
        coarseCounts[static_cast<std::size_t>(pitch - smallestPitch)] = count;
    });
    std::optional<std::int64_t> coarse;
    std::int64_t coarseError = std::numeric_limits<std::int64_t>::max();
    for (std::int64_t pitch = smallestPitch; pitch <= fittedPitchLimit; ++pitch) {
        const auto count = coarseCounts[static_cast<std::size_t>(pitch - smallestPitch)];
        if (count >= 1 && count <= target && target - count < coarseError) {
            coarseError = target - count;
            coarse = pitch;
        }
    }

    // Fine pass: nearby pitches at eight offsets each way.
    const auto low = coarse ? std::max<std::int64_t>(std::max<std::int64_t>(*coarse, 32) - 8, smallestPitch) : smallestPitch;
    const auto high = coarse ? std::min<std::int64_t>(std::min<std::int64_t>(*coarse, 391) + 8, fittedPitchLimit)
                             : fittedPitchLimit;
    // Each pitch and offset on a core of its own; the choice below does not depend on their order.
    std::vector<std::optional<Candidate>> tried(static_cast<std::size_t>(std::max<std::int64_t>(high - low + 1, 0) * 64));
    tbb::parallel_for(std::size_t{0}, tried.size(), [&](std::size_t index) {
        const auto pitch = low + static_cast<std::int64_t>(index / 64);
        const auto i = static_cast<std::int64_t>(index % 64 / 8), j = static_cast<std::int64_t>(index % 8);
        const auto side = pitch - 2;
        const auto full = 255 * side * side;
        const auto ox = (i * pitch) / 8, oy = (j * pitch) / 8;
        std::int64_t count = 0, loss = 0;
        eachSquare(box, firstLine(ox, box.minX, pitch), firstLine(oy, box.minY, pitch), pitch, [&](auto x, auto y) {
            const auto sum = coverage.sum(x, y, side);
            if (covered(sum, side)) {
                ++count;
                loss += full - sum;
            } else if (sum >= 510 * side) {
                loss += sum + full / 4;
            }
        });
        if (count >= 1 && count <= target)
            tried[index] = Candidate{target - count, loss, pitch, ox, oy};
    });
    std::vector<Candidate> candidates;
    for (const auto& candidate : tried)
        if (candidate)
            candidates.push_back(*candidate);
    if (candidates.empty())
        throw noGrid();

    const auto smallestError =
        std::min_element(candidates.begin(), candidates.end(), [](auto& a, auto& b) { return a.error < b.error; })->error;
    const auto tolerance = fittedTolerance(target);
    const Candidate* best = nullptr;
    const auto better = [](const Candidate& a, const Candidate& b) {
        if (a.loss != b.loss)
            return a.loss < b.loss;
        if (a.error != b.error)
            return a.error < b.error;
        if (a.pitch != b.pitch)
            return a.pitch < b.pitch;
        if (a.ox != b.ox)
            return a.ox < b.ox;
        return a.oy < b.oy;
    };
    for (const auto& candidate : candidates)
        if (candidate.error <= smallestError + tolerance && (!best || better(candidate, *best)))
            best = &candidate;

    Grid result{best->pitch, {}};
    const auto side = best->pitch - 2;
    eachSquare(box, firstLine(best->ox, box.minX, best->pitch), firstLine(best->oy, box.minY, best->pitch), best->pitch,
               [&](auto x, auto y) {
                   if (covered(coverage.sum(x, y, side), side))
                       result.cells.push_back({x, y, side, side});
               });
    return result;
}

}  // namespace

Coverage::Coverage(const PillowImage& mask)
    : width(mask.width()), height(mask.height()),
      integral(summedArea(mask, [](std::uint8_t value) { return static_cast<std::int64_t>(value); }))
{
    // The box's rows are searched on every core.
    const auto pixels = mask.pixels();
    const Box none{width, height, -1, -1};
    const Box found = tbb::parallel_reduce(
        tbb::blocked_range<std::int64_t>(0, height), none,
        [&](const tbb::blocked_range<std::int64_t>& rows, Box part) {
            for (auto y = rows.begin(); y != rows.end(); ++y) {
                const auto* row = pixels.data() + y * width;
                for (std::int64_t x = 0; x < width; ++x)
                    if (row[x] >= 128) {
                        part.minX = std::min(part.minX, x);
                        part.maxX = std::max(part.maxX, x);
                        part.minY = std::min(part.minY, y);
                        part.maxY = y;
                    }
            }
            return part;
        },
        [](const Box& a, const Box& b) {
            return Box{std::min(a.minX, b.minX), std::min(a.minY, b.minY), std::max(a.maxX, b.maxX),
                       std::max(a.maxY, b.maxY)};
        });
    if (found.maxX >= 0)
        box = found;
}

std::int64_t Coverage::sum(std::int64_t x, std::int64_t y, std::int64_t size) const
{
    return squareSum(integral, width, height, x, y, size);
}

Grid openGrid(std::int64_t target, const PillowImage& mask, std::string_view occasion, std::string_view paper,
              bool portrait)
{
    const auto cleaned = Engine::validOccasion(occasion);
    const auto band = Engine::band(scalarCount(cleaned), paper, portrait);
    const auto width = mask.width(), height = mask.height();
    const auto bright = summedArea(mask, [](std::uint8_t value) { return std::int64_t(value > brightLevel ? 1 : 0); });

    std::optional<Grid> best;
    for (std::int64_t pitch = smallestPitch; pitch < openPitchLimit; ++pitch) {
        const auto side = pitch - 2;
        const auto area = static_cast<double>(side * side);
        std::vector<Cell> cells;
        for (auto y = band.top + (band.height % pitch) / 2; y < band.top + band.height - side; y += pitch)
            for (auto x = (width % pitch) / 2; x < width - side; x += pitch)
                if (static_cast<double>(squareSum(bright, width, height, x, y, side)) / area >= insideShare)
                    cells.push_back({x, y, side, side});
        const auto count = static_cast<std::int64_t>(cells.size());
        if (count >= 1 && count <= target && (!best || target - count < target - static_cast<std::int64_t>(best->cells.size())))
            best = Grid{pitch, std::move(cells)};
    }
    if (!best)
        throw noGrid();
    return *std::move(best);
}

Grid grid(std::int64_t target, const PillowImage& mask, std::string_view occasion, std::string_view paper,
          bool portrait, bool fitted)
{
    return fitted ? fittedGridOf(target, mask, occasion) : openGrid(target, mask, occasion, paper, portrait);
}

std::int64_t firstLine(std::int64_t offset, std::int64_t limit, std::int64_t pitch)
{
    auto first = offset + ((limit - offset) / pitch) * pitch;  // the division truncates toward zero
    if (first > limit)
        first -= pitch;
    return first;
}

std::int64_t fittedTolerance(std::int64_t target) { return target > 49 ? target / 25 : 2; }

bool isFitted(const std::optional<JSON>& layout)
{
    if (!layout)
        return false;
    const auto* value = layout->find("grid");
    return value && value->asInt() == fittedGrid;
}

std::string mosaicStyle(const std::optional<JSON>& layout) { return isFitted(layout) ? "filled" : "open"; }

std::string validMosaicStyle(std::string_view style)
{
    if (style == "open" || style == "filled")
        return std::string(style);
    throw EngineError(localized("Choose Open grid or Filled shape."));
}

}  // namespace rirazovar::Layout
