#pragma once
// The render of a project folder into its mosaic poster: settings and removed photos read, the
// photos that may be placed decided, a new mosaic laid out or a stored one reproduced tile for tile,
// colours and lettering chosen, the poster composited and written into output/<run>/ (the preview
// JPEG, or the 300 ppi print PNG and a preview made from it), and the run's layout document written
// and returned. The project folder is the whole state: nothing is kept between calls.
#include <filesystem>
#include <optional>
#include <string>
#include <utility>

#include "engine/composition/poster_colours.h"
#include "engine/composition/render_options.h"
#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar::Renderer {

// The JPEG quality of a run's preview, rendered whole or redrawn tile by tile.
inline constexpr int previewQuality = 94;

// Synchronous on the caller's thread; only the tile loads run in parallel. Nothing is written to the
// project before the poster is composited, and the layout documents only after every image. Throws
// EngineError for what the user must change, and the errors of the files, images and documents it
// reads or writes unchanged.
[[nodiscard]] JSON render(const ProjectStore& store, const std::filesystem::path& assets, const JSON& manifest,
                          const Options& options);

// The poster colours: derived from the background when it reads as a colour (with the derived set),
// else the palette's (an unknown palette is "ivory"). Throws the print proof's error when a derivation
// needs it and it cannot be loaded.
[[nodiscard]] std::pair<PosterColours, std::optional<PosterColours::Derived>>
colours(const std::string& palette, const std::optional<std::string>& background, const std::filesystem::path& assets);

}  // namespace rirazovar::Renderer
