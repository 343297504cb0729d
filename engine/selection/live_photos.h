#pragma once
// The movies of a project's best live photos, brought into its video store so that the show can play
// them: each copied into data/videos/ under the digest of its bytes and listed in the video catalogue
// with the purpose "live", up to a number of live movies.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar::LivePhotos {

// The most live movies the catalogue is filled up to.
inline constexpr std::int64_t limit = 24;

// The movie paired with a live photo in the Photos library folder: originals/<directory>/<id>_3.mov.
// Only for a record whose "live" is the bool true and whose "id" looks like a UUID; the "directory"
// (a text, or a whole number) must be a relative path of plain folder names, and without one the
// movie lies right in originals/. None when the file is not there. Never throws.
[[nodiscard]] std::optional<std::filesystem::path> movie(const JSON& photo, const std::filesystem::path& library);

// Adds the movies of the best live photos that no catalogue record names yet (favourites first, then
// higher "score"; equal ones in the order given) until the catalogue holds `limit` live movies, and
// gives how many it added. A movie appears under its stored name only whole, and identical movies share
// one file. Never throws: a candidate that cannot be copied or read is skipped, and a catalogue that
// cannot be written is dropped with the count still returned.
std::int64_t add(const ProjectStore& store, const std::filesystem::path& library, std::span<const JSON> photos,
                 std::int64_t limit);

}  // namespace rirazovar::LivePhotos
