#pragma once
// The show manifest: the one document from which the show page and the player draw a project's show.
// Which photos take part and where each sits on the poster, their dates, places and pictures, the
// show's texts, the project's videos, a thumbnail atlas of all photos and, for filled mosaics, the
// mosaic surface. Built anew on every call; only its caches stay in data/show/.
#include <filesystem>
#include <optional>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar::ShowData {

// The side of one atlas cell, and of the thumbnail inside it (a frame of one pixel around it).
inline constexpr std::int64_t atlasCell = 96;
inline constexpr std::int64_t atlasThumbnail = 94;

// The show document of a project: manifest is its manifest without the removed photos, layout its
// current layout, library the Photos library folder (place labels and live-photo movies), assets the
// application's assets folder (needed for filled mosaics only). Members in this order: "version",
// "composition", "title", "texts", "caption", "atlas", "columns", "cell", "atlas_size", "videos",
// "photos" (one entry per tile of a photo of the manifest, in tile order), "originals_available", and
// for filled mosaics "mosaic_surface" and "canvas".
//
// Writes data/show/ (the atlas, drawn once per set of tiles and thumbnails, the place cache, the surface)
// and adds the movies of the best live photos to the project's videos. Throws EngineError "Add photos to
// the mosaic before playing the Immersive video." when no tile places a photo of the manifest (nothing
// is written then), "The mosaic could not be read" for a filled mosaic without assets, the errors of the
// surface, of the atlas's writing and of data/project.json, and the file system's errors. Not to be run
// twice at once for one project: both runs would write the same caches.
[[nodiscard]] JSON manifest(const JSON& manifest, const JSON& layout, const ProjectStore& store,
                            const std::filesystem::path& library, const std::optional<std::filesystem::path>& assets);

}  // namespace rirazovar::ShowData
