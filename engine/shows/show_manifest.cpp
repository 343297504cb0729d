#include "engine/shows/show_manifest.h"

#include <cmath>
#include <cstring>
#include <map>
#include <span>
#include <string>
#include <system_error>
#include <unordered_map>
#include <vector>

#include <tbb/parallel_for.h>

#include "engine/composition/renderer_colour.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_stamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/project/poster_settings.h"
#include "engine/selection/live_photos.h"
#include "engine/selection/videos.h"
#include "engine/shows/place_labels.h"
#include "engine/shows/show_images.h"

namespace rirazovar::ShowData {

namespace fs = std::filesystem;

namespace {

constexpr int atlasQuality = 91;
// The value of the grid mark on layouts of filled mosaics.
constexpr std::int64_t filledGrid = 2;

// A tile of the layout and the manifest's record of its photo.
struct Placed {
    const JSON* tile;
    const JSON* record;
};

// The placed tiles of each photo: one photo may fill several tiles.
struct PhotoTiles {
    std::string id;
    const JSON* record;
    std::vector<std::size_t> indices;
};

// The tiles of the layout whose id names a photo of the manifest, in tile order. Records are found by
// their id text (the empty text for a record without one), the last record of an id winning.
std::vector<Placed> placedPhotos(const JSON& manifest, const JSON& layout)
{
    std::unordered_map<std::string, const JSON*> records;
    for (const JSON& record : arrayMember(manifest, "photos"))
        records[photoID(record)] = &record;
    std::vector<Placed> placed;
    for (const JSON& tile : arrayMember(layout, "tiles"))
        if (const auto found = records.find(photoID(tile)); found != records.end())
            placed.push_back({&tile, found->second});
    return placed;
}

std::vector<PhotoTiles> byPhoto(const std::vector<Placed>& placed)
{
    std::vector<PhotoTiles> photos;
    std::unordered_map<const JSON*, std::size_t> position;
    for (std::size_t index = 0; index < placed.size(); ++index) {
        const auto [at, added] = position.try_emplace(placed[index].record, photos.size());
        if (added)
            photos.push_back({photoID(*placed[index].record), placed[index].record, {}});
        photos[at->second].indices.push_back(index);
    }
    return photos;
}

// The smallest whole number whose square is not below n.
std::int64_t columnsFor(std::size_t n)
{
    auto columns = static_cast<std::int64_t>(std::sqrt(static_cast<double>(n)));
    while (columns * columns < static_cast<std::int64_t>(n))
        ++columns;
    while (columns > 1 && (columns - 1) * (columns - 1) >= static_cast<std::int64_t>(n))
        --columns;
    return columns;
}

// The size and modification time of the thumbnail the atlas draws for a photo; null when there is none
// to draw.
JSON thumbnailStamp(const fs::path& thumbs, std::string_view id)
{
    const auto file = photoFile(thumbs, id, ".jpg");
    const auto stamp = file ? fileStamp(*file) : std::nullopt;
    return stamp ? JSON::array({stamp->size, stamp->modified}) : JSON();
}

// The first 20 hexadecimal digits of the digest of what decides the atlas's pixels: each tile, the id
// of its photo and the stamp of the photo's thumbnail. A thumbnail that comes, goes or changes (written
// after the atlas was first drawn, say) makes a new atlas.
std::string atlasKey(const std::vector<Placed>& placed, const fs::path& thumbs)
{
    std::unordered_map<const JSON*, JSON> stamps;
    JSON::Array entries;
    entries.reserve(placed.size());
    for (const auto& [tile, record] : placed) {
        auto [stamp, added] = stamps.try_emplace(record);
        if (added)
            stamp->second = thumbnailStamp(thumbs, photoID(*record));
        entries.push_back(JSON::array({*tile, memberOrNull(*record, "id"), stamp->second}));
    }
    return sha256Hex(JSON(std::move(entries)).pythonCanonicalText()).substr(0, 20);
}

// Each photo's thumbnail, fitted to its cell's inner square, in every cell of the photo; cells whose
// thumbnail cannot be read stay background. Photos are read on all cores, each once.
void drawAtlas(const std::vector<PhotoTiles>& photos, std::int64_t columns, const fs::path& thumbs,
               const fs::path& target)
{
    const std::int64_t side = columns * atlasCell;
    PillowImage atlas(side, side, Renderer::rgb("#18202d"));
    const std::span<std::uint8_t> pixels = atlas.mutablePixels();
    tbb::parallel_for(std::size_t{0}, photos.size(), [&](std::size_t p) {
        const auto file = photoFile(thumbs, photos[p].id, ".jpg");
        if (!file)
            return;
        std::optional<PillowImage> thumbnail;
        try {
            thumbnail = fit(ImageFiles::rawPixels(*file).rgb(), atlasThumbnail, atlasThumbnail,
                            PillowImage::Filter::bicubic);
        } catch (const ImageFiles::ReadError&) {
            return;  // a missing or unreadable thumbnail leaves its cells background
        }
        const auto rowBytes = static_cast<std::size_t>(atlasThumbnail * 3);
        for (const std::size_t index : photos[p].indices) {
            const auto cell = static_cast<std::int64_t>(index);
            const std::int64_t left = atlasCell * (cell % columns) + 1, top = atlasCell * (cell / columns) + 1;
            for (std::int64_t y = 0; y < atlasThumbnail; ++y)
                std::memcpy(pixels.data() + static_cast<std::size_t>(((top + y) * side + left) * 3),
                            thumbnail->pixels().data() + static_cast<std::size_t>(y) * rowBytes, rowBytes);
        }
    });
    ImageFiles::save(atlas, target, atlasQuality);
}

// The kind of each photo's first source, "unavailable" when it has none; worked out on all cores.
std::vector<std::string> qualities(const std::vector<PhotoTiles>& photos, const fs::path& data)
{
    std::vector<std::string> kinds(photos.size());
    tbb::parallel_for(std::size_t{0}, photos.size(), [&](std::size_t p) {
        const auto sources = photoSources(*photos[p].record, data);
        kinds[p] = sources.empty() ? "unavailable" : sources.front().kind;
    });
    return kinds;
}

JSON photoEntry(const Placed& placed, std::size_t index, const std::map<std::string, JSON>& places,
                const std::string& quality)
{
    const JSON& tile = *placed.tile;
    const JSON& record = *placed.record;
    const std::string id = photoID(record);
    const auto place = places.find(id);
    const JSON* placeDate = place != places.end() ? place->second.find("date") : nullptr;
    const JSON* favorite = record.find("favorite");
    return JSON::object({
        {"id", id},
        {"x", memberOrNull(tile, "x")},
        {"y", memberOrNull(tile, "y")},
        {"w", memberOrNull(tile, "w")},
        {"h", memberOrNull(tile, "h")},
        {"index", JSON::fromInt(static_cast<std::int64_t>(index))},
        {"favorite", favorite ? *favorite : JSON(false)},
        {"date", placeDate ? *placeDate : memberOrNull(record, "date")},
        {"location", place != places.end() ? memberOrNull(place->second, "location") : JSON()},
        {"width", memberOrNull(record, "preview_width")},
        {"height", memberOrNull(record, "preview_height")},
        {"image", "/api/show/photo/" + id + ".jpg"},
        {"fallback", "/data/previews/" + id + ".jpg"},
        {"quality", quality},
    });
}

// The show's texts: the project's settings with the poster's own title, occasion and years.
JSON showTexts(const JSON& manifest, const JSON& layout, const ProjectStore& store)
{
    JSON settings = store.loadSettings(manifest);
    if (const auto title = stringMember(layout, "title"))
        settings.set("display_name", *title);
    else if (!settings.find("display_name"))
        settings.set("display_name", "");
    settings.set("occasion", stringMember(layout, "occasion").value_or("40"));
    if (const auto years = stringMember(layout, "years"))
        settings.set("footer", *years);
    else if (!settings.find("footer"))
        settings.set("footer", "");
    return Engine::showTexts(settings);
}

}  // namespace

JSON manifest(const JSON& manifest, const JSON& layout, const ProjectStore& store, const fs::path& library,
              const std::optional<fs::path>& assets)
{
    const std::vector<Placed> placed = placedPhotos(manifest, layout);
    if (placed.empty())
        throw EngineError(localized("Add photos to the mosaic before playing the Immersive video."));
    const fs::path data = store.data();
    fs::create_directories(data / "show");

    const std::vector<PhotoTiles> photos = byPhoto(placed);
    const std::string atlasName = "atlas-" + atlasKey(placed, data / "thumbs") + ".jpg";
    const std::int64_t columns = columnsFor(placed.size());
    // An atlas is drawn once per set of tiles and thumbnails: its name says what decides its pixels.
    if (std::error_code error; !fs::exists(data / "show" / atlasName, error))
        drawAtlas(photos, columns, data / "thumbs", data / "show" / atlasName);

    std::vector<JSON> records;
    records.reserve(placed.size());
    for (const Placed& photo : placed)
        records.push_back(*photo.record);
    const auto places = locations(records, data, library, "show/locations.json");

    const std::vector<std::string> kinds = qualities(photos, data);
    std::vector<const std::string*> quality(placed.size());
    for (std::size_t p = 0; p < photos.size(); ++p)
        for (const std::size_t index : photos[p].indices)
            quality[index] = &kinds[p];
    JSON::Array entries;
    entries.reserve(placed.size());
    std::int64_t originals = 0;
    for (std::size_t index = 0; index < placed.size(); ++index) {
        entries.push_back(photoEntry(placed[index], index, places, *quality[index]));
        originals += *quality[index] == "original" ? 1 : 0;
    }

    // The movies of the best live photos join the videos before the videos are listed.
    LivePhotos::add(store, library, records, LivePhotos::limit);

    const JSON texts = showTexts(manifest, layout, store);
    const JSON* caption = layout.find("caption");
    JSON document = JSON::object({
        {"version", 1},
        {"composition", memberOrNull(layout, "id")},
        {"title", stringMember(texts, "name").value_or(std::string())},
        {"texts", texts},
        {"caption", caption ? *caption : JSON("")},
        {"atlas", "/data/show/" + atlasName},
        {"columns", JSON::fromInt(columns)},
        {"cell", JSON::fromInt(atlasCell)},
        {"atlas_size", JSON::fromInt(columns * atlasCell)},
        {"videos", JSON(Videos::manifest(data))},
        {"photos", JSON(std::move(entries))},
        {"originals_available", JSON::fromInt(originals)},
    });

    // The grid mark is a number: the text "2" marks nothing.
    if (integerMember(layout, "grid") == filledGrid) {
        if (!assets)
            throw EngineError(localized("The mosaic could not be read"));
        const fs::path surface = mosaicSurface(layout, store, *assets);
        const JSON* width = layout.find("width");
        const JSON* height = layout.find("height");
        document.set("mosaic_surface", "/data/show/" + surface.filename().string());
        document.set("canvas", JSON::array({width ? *width : JSON(2400), height ? *height : JSON(1697)}));
    }
    return document;
}

}  // namespace rirazovar::ShowData
