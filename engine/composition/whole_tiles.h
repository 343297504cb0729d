#pragma once
// Which tiles of a layout lie wholly inside the occasion. In a fitted layout tiles may stick out over
// the occasion's outline; in an open one every tile lies inside.
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "engine/composition/grid.h"
#include "engine/core/json.h"

namespace rirazovar {

// The coverage of the last occasion mask asked for, shared by every caller: asking again for the same
// poster costs one lookup per tile, another poster replaces the entry.
class WholeTileShape {
public:
    [[nodiscard]] static WholeTileShape& shared();

    // The coverage of the preview mask of that poster, made on a miss while the lock is held (so
    // concurrent callers wait for each other); none when the mask cannot be made, which stays cached
    // for the key.
    [[nodiscard]] std::shared_ptr<const Layout::Coverage> coverage(const std::string& occasion, const std::string& typography,
                                                           const std::string& paper, bool portrait,
                                                           const std::filesystem::path& assets);

private:
    WholeTileShape() = default;

    std::optional<std::string> key_;
    std::shared_ptr<const Layout::Coverage> value_;
    std::mutex lock_;
};

namespace Layout {

// One flag per element of the layout's "tiles": true when the tile's square is at least 99.8 % white
// in the occasion mask. Every tile of an open layout, or of a layout whose texts are invalid, is
// whole; every tile of a poster whose mask cannot be made is not. Never fails.
[[nodiscard]] std::vector<bool> wholeTiles(const JSON& layout, const std::filesystem::path& assets);

}  // namespace Layout

}  // namespace rirazovar
