#pragma once
// The image files of a photo in its project: data/tiles/<id>.jpg (its mosaic crop), data/previews/<id>.jpg
// (the whole photograph) and data/thumbs/<id>.jpg (its thumbnail). Every view of the studio names them
// here, so a photo id from a document can never name a file elsewhere.
#include <filesystem>
#include <optional>
#include <string_view>

#include "engine/project/project_store.h"

namespace rirazovar {

enum class PhotoFile { tile, preview, thumb };

// The file of that kind for the photo id; none when "<id>.jpg" is not one safe file name (an empty id,
// a "/", a NUL byte) or the path leads out of its folder through a link. The file need not exist. A view
// given none shows its empty fill, as for a missing file.
[[nodiscard]] std::optional<std::filesystem::path> photoFile(const ProjectStore& store, PhotoFile kind,
                                                             std::string_view id);

}  // namespace rirazovar
