#include "engine/composition/renderer_compose.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <queue>
#include <string>
#include <utility>

#include "engine/composition/lettering.h"
#include "engine/composition/renderer_colour.h"
#include "engine/composition/tile_alpha.h"
#include "engine/core/photo_id.h"

namespace rirazovar::Renderer {

namespace {

std::int64_t rint(double value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// The tiles of the placed cells, then of the fills.
std::vector<TileWork> tileList(const Composition& composition)
{
    const Engine::Size output{composition.width, composition.height};
    const Engine::Size canvas{composition.canvasWidth, composition.canvasHeight};
    std::vector<TileWork> tiles;
    tiles.reserve(composition.placed.size() + composition.fills.size());
    for (const auto* cells : {&composition.placed, &composition.fills})
        for (const auto& [cell, object] : *cells)
            tiles.push_back(tileWork(photoID(object), cell, output, canvas));
    return tiles;
}

bool shareAPixel(const TileWork& a, const TileWork& b)
{
    return a.w > 0 && a.h > 0 && b.w > 0 && b.h > 0 && a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h &&
           b.y < a.y + a.h;
}

// The order in which the tiles are loaded and laid: by their top row, then by list position, except
// that of two tiles sharing a pixel the earlier in the list always comes first. Every pixel then sees
// its tiles in list order, while the rows of the poster become final from the top down even when the
// list ends with tiles all over it (the fills of the filled style).
std::vector<std::size_t> layingOrder(const std::vector<TileWork>& tiles)
{
    const std::size_t count = tiles.size();
    std::vector<std::size_t> byTop(count);
    for (std::size_t i = 0; i < count; ++i)
        byTop[i] = i;
    std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) { return tiles[a].y < tiles[b].y; });
    // Tiles that share a pixel, found among those starting above the other's bottom.
    std::vector<std::vector<std::size_t>> later(count);
    std::vector<std::size_t> earlierCount(count, 0);
    for (std::size_t k = 0; k < count; ++k) {
        const auto& tile = tiles[byTop[k]];
        for (std::size_t m = k + 1; m < count && tiles[byTop[m]].y < tile.y + tile.h; ++m)
            if (shareAPixel(tile, tiles[byTop[m]])) {
                const auto [first, second] = std::minmax(byTop[k], byTop[m]);
                later[first].push_back(second);
                ++earlierCount[second];
            }
    }
    using Key = std::pair<std::int64_t, std::size_t>;  // top row, list position
    std::priority_queue<Key, std::vector<Key>, std::greater<>> ready;
    for (std::size_t i = 0; i < count; ++i)
        if (earlierCount[i] == 0)
            ready.emplace(tiles[i].y, i);
    std::vector<std::size_t> order;
    order.reserve(count);
    while (!ready.empty()) {
        const auto next = ready.top().second;
        ready.pop();
        order.push_back(next);
        for (const auto after : later[next])
            if (--earlierCount[after] == 0)
                ready.emplace(tiles[after].y, after);
    }
    return order;
}

// The first row a tile draws on, or none for a tile that draws nothing on the canvas.
std::int64_t firstDrawnRow(const TileWork& tile, std::int64_t width, std::int64_t height)
{
    const bool draws = tile.w > 0 && tile.h > 0 && tile.x < width && tile.x + tile.w > 0 && tile.y < height &&
                       tile.y + tile.h > 0;
    return draws ? std::max<std::int64_t>(0, tile.y) : std::numeric_limits<std::int64_t>::max();
}

// A batch had failing tiles; the error to report is that of the first failing tile in list order,
// so the tiles before it in the list that are still to come are loaded now to see whether one of
// them fails first.
[[noreturn]] void throwFirstFailure(const std::vector<TileWork>& tiles, const std::vector<std::size_t>& order,
                                    std::size_t loaded, std::size_t firstFailing, std::exception_ptr error,
                                    const TileLoader& loader)
{
    std::vector<std::size_t> unseen;
    for (std::size_t k = loaded; k < order.size(); ++k)
        if (order[k] < firstFailing)
            unseen.push_back(order[k]);
    std::sort(unseen.begin(), unseen.end());
    std::vector<std::exception_ptr> errors(unseen.size());
    tbb::parallel_for(std::size_t{0}, unseen.size(), [&](std::size_t i) {
        try {
            (void)loader(tiles[unseen[i]]);
        } catch (...) {
            errors[i] = std::current_exception();
        }
    });
    for (const auto& earlier : errors)
        if (earlier)
            std::rethrow_exception(earlier);
    std::rethrow_exception(error);
}

void drawLettering(PillowImage& canvas, const Composition& composition)
{
    const auto& colours = composition.colours;
    if (!composition.textStyle) {
        drawTypographyLettering(canvas, static_cast<double>(composition.width) / 2400.0,
                                static_cast<double>(composition.height) / 1697.0, composition.posterText,
                                composition.fonts, colours);
        return;
    }
    const auto [top, bottom] = letteringBandOf(composition.bandMask, composition.height);
    for (const auto& line : placeLines(composition.posterText, *composition.textStyle, top, bottom, composition.width,
                                       composition.height, composition.assets))
        drawPlacedLine(canvas, line, rgb(line.role == PlacedLine::Role::small ? colours.accent : colours.ink));
}

}  // namespace

namespace {
// Paints the poster onto its ground; compose around it tells the observer when it fails.
Composed composeOnto(PillowImage& canvas, const Composition& composition, const TileLoader& loader,
                     const FinishedRows& finished);
}  // namespace

TileWork tileWork(std::string id, const Layout::Cell& cell, Engine::Size output, Engine::Size canvas)
{
    const double sx = static_cast<double>(output.width) / static_cast<double>(canvas.width);
    const double sy = static_cast<double>(output.height) / static_cast<double>(canvas.height);
    return {std::move(id), cell, rint(sx * static_cast<double>(cell.x)), rint(sy * static_cast<double>(cell.y)),
            rint(sx * static_cast<double>(cell.w)), rint(sy * static_cast<double>(cell.h))};
}

Composed compose(const Composition& composition, const TileLoader& loader, const FinishedRows& finished)
{
    PillowImage canvas(composition.width, composition.height, rgb(composition.colours.bg));
    try {
        return composeOnto(canvas, composition, loader, finished);
    } catch (...) {
        if (finished)
            finished(canvas, -1);
        throw;
    }
}

namespace {

Composed composeOnto(PillowImage& canvas, const Composition& composition, const TileLoader& loader,
                     const FinishedRows& finished)
{
    if (composition.numberMask)
        blendCoverage(canvas, *composition.numberMask, 0, 0, rgb(composition.colours.shape));
    drawLettering(canvas, composition);

    const auto tiles = tileList(composition);
    const auto order = layingOrder(tiles);
    // The rows above the first drawn row of every tile still to come are final.
    std::vector<std::int64_t> finalRows(order.size() + 1, composition.height);
    for (std::size_t k = order.size(); k-- > 0;)
        finalRows[k] = std::min(finalRows[k + 1], firstDrawnRow(tiles[order[k]], composition.width, composition.height));

    const std::int64_t radius = cornerRadius(composition.width);
    std::map<std::uint64_t, PillowImage> cornerMasks;  // key h | (w << 20)
    const PillowImage* clipMask = composition.clipMask ? &*composition.clipMask : nullptr;
    const auto batch = static_cast<std::size_t>(std::max(1, 2 * tbb::this_task_arena::max_concurrency()));
    for (std::size_t start = 0; start < order.size(); start += batch) {
        const std::size_t count = std::min(batch, order.size() - start);
        TileResults results(count);
        tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
            try {
                results.set(i, loader(tiles[order[start + i]]));
            } catch (...) {
                results.set(i, std::current_exception());
            }
        });
        std::vector<PillowImage> images;
        std::vector<const PillowImage*> alphas;
        images.reserve(count);
        std::size_t firstFailing = tiles.size();
        std::exception_ptr failure;
        for (std::size_t i = 0; i < count; ++i) {
            auto outcome = results.take(i);
            if (auto* error = std::get_if<std::exception_ptr>(&outcome)) {
                if (order[start + i] < firstFailing) {
                    firstFailing = order[start + i];
                    failure = *error;
                }
                continue;
            }
            const auto& tile = tiles[order[start + i]];
            const auto key = static_cast<std::uint64_t>(tile.h) | (static_cast<std::uint64_t>(tile.w) << 20);
            auto cached = cornerMasks.find(key);
            if (cached == cornerMasks.end())
                cached = cornerMasks.emplace(key, cornerMask(tile.w, tile.h, radius)).first;
            alphas.push_back(&cached->second);
            images.push_back(std::get<PillowImage>(std::move(outcome)));
        }
        if (failure)
            throwFirstFailure(tiles, order, start + count, firstFailing, failure, loader);

        // The batch's tiles in order, laid by bands of rows on every core.
        std::int64_t top = composition.height, bottom = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const auto& tile = tiles[order[start + i]];
            top = std::min(top, std::max<std::int64_t>(0, tile.y));
            bottom = std::max(bottom, std::min(composition.height, tile.y + tile.h));
        }
        const auto pixels = canvas.mutablePixels();
        if (top < bottom)
            tbb::parallel_for(tbb::blocked_range<std::int64_t>(top, bottom, 16), [&](const auto& rows) {
                for (std::size_t i = 0; i < count; ++i) {
                    const auto& tile = tiles[order[start + i]];
                    layTileRows(pixels, composition.width, composition.height, images[i], *alphas[i], clipMask, tile.x,
                                tile.y, rows.begin(), rows.end());
                }
            });
        if (finished)
            finished(canvas, finalRows[start + count]);
    }
    if (finished && order.empty())
        finished(canvas, composition.height);

    std::vector<JSON> placements;
    placements.reserve(composition.placed.size());
    for (std::size_t i = 0; i < composition.placed.size(); ++i) {
        const auto& tile = tiles[i];
        placements.push_back(JSON::object({{"x", JSON(tile.cell.x)},
                                           {"y", JSON(tile.cell.y)},
                                           {"w", JSON(tile.cell.w)},
                                           {"h", JSON(tile.cell.h)},
                                           {"id", JSON(tile.id)}}));
    }
    return {std::move(canvas), std::move(placements)};
}

}  // namespace

}  // namespace rirazovar::Renderer
