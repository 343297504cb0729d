// The preview of a run whose tiles kept their cells and changed only photos: the current preview with
// the changed tiles drawn over it, laid as the compositor lays them (its corner radius, alpha, clip
// to the shape and blend), instead of a render of the whole poster.
#include <algorithm>
#include <memory>
#include <unordered_set>

#include "engine/composition/grid.h"
#include "engine/composition/occasion_mask.h"
#include "engine/composition/renderer.h"
#include "engine/composition/studio_actions.h"
#include "engine/composition/tile_alpha.h"
#include "engine/composition/tile_loading.h"
#include "engine/core/json_members.h"
#include "engine/core/photo_id.h"
#include "engine/imaging/image_files.h"
#include "engine/project/poster_settings.h"

namespace rirazovar {

namespace {

// The tiles whose photo differs, in order, of two lists of one length; none when a tile moved, changed
// size or lacks a whole frame. A tile that lost or gained its "id" differs too.
std::optional<std::vector<std::size_t>> changedTiles(std::span<const JSON> before, std::span<const JSON> after)
{
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < after.size(); ++i) {
        const auto frame = StudioActions::tileFrame(after[i]);
        if (StudioActions::tileFrame(before[i]) != frame ||
            std::any_of(frame.begin(), frame.end(), [](const auto& value) { return !value; }))
            return std::nullopt;
        const JSON* oldID = before[i].find("id");
        const JSON* newID = after[i].find("id");
        const bool same = (oldID == nullptr && newID == nullptr) ||
                          (oldID != nullptr && newID != nullptr && *oldID == *newID);
        if (!same)
            changed.push_back(i);
    }
    return changed;
}

// The number of tiles showing a favourite that is still in the project.
std::int64_t favoriteTiles(std::span<const JSON> tiles, const JSON& manifest, const ProjectStore& store)
{
    const JSON kept = ProjectStore::withoutRemoved(manifest, store.removedPhotos());
    std::unordered_set<std::string> favorites;
    for (const JSON& photo : arrayMember(kept, "photos")) {
        const JSON* favorite = photo.find("favorite");
        if (photo.asObject() && favorite != nullptr && favorite->truthy())
            favorites.insert(photoID(photo));
    }
    return std::count_if(tiles.begin(), tiles.end(),
                         [&](const JSON& tile) { return favorites.contains(photoID(tile)); });
}

}  // namespace

std::optional<JSON> StudioActions::redrawChangedTiles(const JSON& current, const JSON& changed, const JSON& manifest,
                                                      const std::string& run) const
{
    const auto oldTiles = arrayMember(current, "tiles");
    const auto newTiles = arrayMember(changed, "tiles");
    if (oldTiles.empty() || oldTiles.size() != newTiles.size())
        return std::nullopt;
    const auto source = previewFile(current);
    if (!source)
        return std::nullopt;
    const auto indices = changedTiles(oldTiles, newTiles);
    if (!indices)
        return std::nullopt;

    // The cells are preview pixels, so the preview must have exactly the layout's size (checked once it
    // is read); the corner radius is that of a poster of this width.
    const JSON* width = current.find("width");
    const JSON* height = current.find("height");
    if (width == nullptr || height == nullptr || !width->asInt() || !height->asInt())
        return std::nullopt;
    const std::int64_t previewWidth = *width->asInt();
    const std::int64_t previewHeight = *height->asInt();
    const std::int64_t radius = Renderer::cornerRadius(previewWidth);

    // The alpha of each changed tile, cut to the shape in the filled style. The shape's mask is as large
    // as the preview, so it is made and let go before the preview is decoded: the redraw never holds
    // more than the preview and one tile.
    std::vector<PillowImage> alphas;
    {
        std::optional<PillowImage> clipMask;
        if (Layout::mosaicStyle(current) == "filled") {
            const JSON settings = store.loadSettings(manifest);
            const JSON text = Engine::posterText(changed, settings);
            clipMask = Layout::mask(stringMember(text, "occasion").value_or(""),
                                    stringMember(text, "typography").value_or(""), assets, 1.0, std::nullopt,
                                    stringMember(current, "paper").value_or("A2"), Engine::isPortrait(current));
        }
        for (const std::size_t index : *indices) {
            const auto frame = tileFrame(newTiles[index]);
            PillowImage alpha = Renderer::cornerMask(*frame[2], *frame[3], radius);
            if (clipMask)
                alpha = Renderer::clip(alpha, *clipMask, *frame[0], *frame[1]);
            alphas.push_back(std::move(alpha));
        }
    }

    PillowImage canvas = ImageFiles::rawPixels(*source);
    if (canvas.width() != previewWidth || canvas.height() != previewHeight)
        return std::nullopt;
    if (canvas.bands() != 3)
        canvas = canvas.rgb();

    // The render's own loader: the id names a file only inside data/tiles, and a missing or unreadable
    // file fails the action rather than falling back to a render.
    const auto load = Renderer::tileLoader(store.data() / "tiles", {}, std::make_shared<Renderer::Counter>(),
                                           static_cast<std::int64_t>(indices->size()));
    for (std::size_t k = 0; k < indices->size(); ++k) {
        const JSON& tile = newTiles[(*indices)[k]];
        const auto frame = tileFrame(tile);
        Renderer::TileWork work;
        work.id = photoID(tile);
        work.x = *frame[0];
        work.y = *frame[1];
        work.w = *frame[2];
        work.h = *frame[3];
        work.cell = {work.x, work.y, work.w, work.h};
        Renderer::layTile(canvas, load(work), alphas[k], work.x, work.y);
    }

    ImageFiles::save(canvas, newPreviewFile(run), Renderer::previewQuality);

    JSON document = carriedLayout(current, changed, run);
    document.set("tiles", JSON(JSON::Array(newTiles.begin(), newTiles.end())));
    document.set("favorite_count", favoriteTiles(newTiles, manifest, store));
    return document;
}

}  // namespace rirazovar
