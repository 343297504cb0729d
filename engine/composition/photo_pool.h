#pragma once
// The numbers that decide when the photo pool of a project is topped up from the Photos library and
// with how many photos, and how a project's subject is read back for a new look into the library.
#include <cstdint>
#include <optional>

#include "engine/core/json.h"
#include "engine/core/subject.h"

namespace rirazovar::PhotoPool {

// Photos gathered per tile of a new tile count.
inline constexpr double photosPerTile = 1.35;
// The most photos one import brings.
inline constexpr std::int64_t importCap = 2500;
// The most tiles of spare photos a new tile count asks for beyond its tiles.
inline constexpr std::int64_t largestMargin = 100;
// Photos "expand" adds to the sample.
inline constexpr std::int64_t expandStep = 500;

// The photos to import for a tile count: ceil(target × 1.35) plus the excluded photos, which the
// import may bring back, at most importCap.
[[nodiscard]] std::int64_t importLimit(std::int64_t target, std::int64_t excluded);
// The spare photos a tile count wants in the pool: a quarter of the tiles, at most largestMargin.
[[nodiscard]] std::int64_t topUpMargin(std::int64_t target);
// The limit of a pool drawn again at the sample's size plus `added`, from 0 to importCap.
[[nodiscard]] std::int64_t resampleLimit(std::int64_t sample, std::int64_t added);

// The subject a manifest records under "subject" when it is not a single person: an album, an event,
// a search or several people. None for a person, for no "subject" and for one that cannot be read:
// those projects are read by the manifest's "person" and "person_uuid".
[[nodiscard]] std::optional<Subject> recordedGroupSubject(const JSON& manifest);

}  // namespace rirazovar::PhotoPool
