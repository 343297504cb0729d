#pragma once
// The pictures the show page draws, made from a project's own files and kept in data/show/ so that a
// repeated request costs a file check: the mosaic surface (the poster preview with the occasion shape
// as its alpha), the screen photo of a memory (its best local copy within 2560 × 2560) and its detail
// tiles (square crops at 256 or 512). Every cached name carries a stamp of its source, so a changed
// source gets a new name; nothing here rewrites or removes a cached file. No state, no lock: two calls
// for one missing file both make it, and the later replaces the earlier whole.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"
#include "engine/project/project_store.h"

namespace rirazovar::ShowData {

// One local file of a photo, and whether it is the full-resolution file ("original") or the
// project's preview ("preview").
struct PhotoSource {
    std::filesystem::path file;
    std::string kind;
    friend bool operator==(const PhotoSource&, const PhotoSource&) = default;
};

// folder/<id><suffix>, when the id can name a file there: ids come from outside (projects travel), so
// an id holding "/" or NUL, or naming "." or "..", names none, and neither does a name that links lead
// out of the folder. The empty id names "<suffix>" itself.
[[nodiscard]] std::optional<std::filesystem::path> photoFile(const std::filesystem::path& folder, std::string_view id,
                                                             std::string_view suffix);

// The existing source files of a photo record, best first: an upload's own file ("source_kind"
// "upload", its "source_path"), the full-resolution file print preparation recorded in
// print_tiles/<id>.json, and previews/<id>.jpg. Recorded paths count only inside this data folder
// (a moved project keeps its uploads and saved originals). Never throws.
[[nodiscard]] std::vector<PhotoSource> photoSources(const JSON& photo, const std::filesystem::path& data);

// The image cut about its centre to the proportions width : height and resampled to that size with
// the filter; the image itself when it already has that size.
[[nodiscard]] PillowImage fit(const PillowImage& image, std::int64_t width, std::int64_t height,
                              PillowImage::Filter filter);

// data/show/mosaic-<key>.png of a layout: its preview ("preview", a path below /output/) in RGB with the
// occasion mask drawn from the assets folder as straight alpha, 8-bit, sRGB. The key hashes the
// composition key and the preview's size and modification time, so a cached surface is answered
// without reading any image. Throws EngineError "The mosaic could not be read" for a preview that is
// missing, lies outside output/ or differs in size from the mask, "The show could not be captured."
// when the PNG cannot be written, and the errors of the folder, the preview's decoding and the mask.
[[nodiscard]] std::filesystem::path mosaicSurface(const JSON& layout, const ProjectStore& store,
                                                  const std::filesystem::path& assets);

// data/show/photos/<id>-<key>.jpg: the first of the photo's sources that stamps and decodes, upright,
// fitted within 2560 × 2560 (Lanczos), JPEG quality 92; the key hashes the source's path, size and
// modification time. Throws EngineError "No local image is available for this memory." when no source
// gives one, and the writer's errors.
[[nodiscard]] std::filesystem::path screenPhoto(const JSON& photo, const std::filesystem::path& data);

// data/show/detail/<id>-<level>-<mtime>-<size>.jpg: the photo's print tile, else its tile, else its
// thumbnail, cut square about its centre and resampled to level × level (Lanczos), JPEG quality 90.
// Throws EngineError "Unsupported detail level." for a level other than 256 or 512, "No local image
// is available for this memory." when there is no source file, and the reader's and writer's errors.
[[nodiscard]] std::filesystem::path surfaceTile(const JSON& photo, std::int64_t level, const std::filesystem::path& data);

}  // namespace rirazovar::ShowData
