#include "engine/composition/renderer_compose.h"

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>
#include <tbb/task_arena.h>

#include <algorithm>
#include <cmath>
#include <map>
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

TileWork tileWork(std::string id, const Layout::Cell& cell, Engine::Size output, Engine::Size canvas)
{
    const double sx = static_cast<double>(output.width) / static_cast<double>(canvas.width);
    const double sy = static_cast<double>(output.height) / static_cast<double>(canvas.height);
    return {std::move(id), cell, rint(sx * static_cast<double>(cell.x)), rint(sy * static_cast<double>(cell.y)),
            rint(sx * static_cast<double>(cell.w)), rint(sy * static_cast<double>(cell.h))};
}

Composed compose(const Composition& composition, const TileLoader& loader)
{
    PillowImage canvas(composition.width, composition.height, rgb(composition.colours.bg));
    if (composition.numberMask)
        blendCoverage(canvas, *composition.numberMask, 0, 0, rgb(composition.colours.shape));
    drawLettering(canvas, composition);

    const auto tiles = tileList(composition);
    const std::int64_t radius = cornerRadius(composition.width);
    std::map<std::uint64_t, PillowImage> cornerMasks;  // key h | (w << 20)
    std::vector<JSON> placements;
    placements.reserve(composition.placed.size());
    const auto batch = static_cast<std::size_t>(std::max(1, 2 * tbb::this_task_arena::max_concurrency()));
    for (std::size_t start = 0; start < tiles.size(); start += batch) {
        const std::size_t count = std::min(batch, tiles.size() - start);
        TileResults results(count);
        tbb::parallel_for(std::size_t{0}, count, [&](std::size_t i) {
            try {
                results.set(i, loader(tiles[start + i]));
            } catch (...) {
                results.set(i, std::current_exception());
            }
        });
        for (std::size_t i = 0; i < count; ++i) {
            const auto& tile = tiles[start + i];
            const auto key = static_cast<std::uint64_t>(tile.h) | (static_cast<std::uint64_t>(tile.w) << 20);
            auto cached = cornerMasks.find(key);
            if (cached == cornerMasks.end())
                cached = cornerMasks.emplace(key, cornerMask(tile.w, tile.h, radius)).first;
            const auto alpha = composition.clipMask ? clip(cached->second, *composition.clipMask, tile.x, tile.y)
                                                    : cached->second;
            auto outcome = results.take(i);
            if (auto* error = std::get_if<std::exception_ptr>(&outcome))
                std::rethrow_exception(*error);
            if (const auto* image = std::get_if<PillowImage>(&outcome))
                layTile(canvas, *image, alpha, tile.x, tile.y);
            if (start + i < composition.placed.size())
                placements.push_back(JSON::object({{"x", JSON(tile.cell.x)},
                                                   {"y", JSON(tile.cell.y)},
                                                   {"w", JSON(tile.cell.w)},
                                                   {"h", JSON(tile.cell.h)},
                                                   {"id", JSON(tile.id)}}));
        }
    }
    return {std::move(canvas), std::move(placements)};
}

}  // namespace rirazovar::Renderer
