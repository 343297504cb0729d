#pragma once
// A turned poster: the layout laid out again for the other orientation from the photos already in its
// tiles, with the current tile count as the target. A layout that has the wanted orientation already
// comes back unchanged.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"
#include "engine/selection/photo_selection.h"

namespace rirazovar::Layout {

// The photo choice the reflow asks for `count` of the current photos with a favourite share and the
// pinned ids. The poster's own is the selection layer's preferred choice (shared among people when the
// photos name people, else by quality); tests put their own in its place. Its EngineError is passed on.
using PhotoChoice = std::function<std::vector<JSON>(std::span<const JSON> photos, std::int64_t count,
                                                    double favoriteShare, std::span<const std::string> pinnedIDs)>;

struct Reflowed {
    JSON layout;
    std::optional<PillowImage> mask;  // the preview mask of the new orientation; none when unchanged
};

// Throws EngineError for invalid texts of the layout, "Photo <id> is missing." for a tile whose photo
// is not among the photos, "No grid fits this occasion." and the photo choice's errors. The caller's
// layout is never changed.
[[nodiscard]] Reflowed reflowWithMask(const JSON& layout, const std::vector<JSON>& photos, bool portrait,
                                      const std::filesystem::path& assets,
                                      const PhotoChoice& choose = PhotoMath::selectPreferred);
[[nodiscard]] JSON reflow(const JSON& layout, const std::vector<JSON>& photos, bool portrait,
                          const std::filesystem::path& assets, const PhotoChoice& choose = PhotoMath::selectPreferred);

}  // namespace rirazovar::Layout
