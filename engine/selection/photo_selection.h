#pragma once
// Which photo records fill the tiles of a mosaic: spread over years and days, by quality with a share
// for favourites, and shared fairly among the people in the photos. The same records in the same order
// always give the same choice. Pure functions: no state, no files, no threads.
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "engine/core/json.h"

namespace rirazovar::PhotoMath {

// The share of a poster's tiles that its photo choice gives to favourites, in a new render and in a reflow.
inline constexpr double posterFavoriteShare = 0.7;

// Up to `count` records spread over the pool's years (in code-point order of the year, the undated
// first) and, within a year, over its days: each pass takes the next best photo of every day, days
// ordered by their best photo. Empty for a count of 0 or less.
[[nodiscard]] std::vector<JSON> selectDiverse(std::span<const JSON> records, std::int64_t count);

// Up to `count` records: every pinned record (one whose id is in pinnedIDs) in input order, then
// favourites for about favoriteShare of the tiles, then the others, each part chosen by selectDiverse.
// Favourites fill any slots the others leave. Throws EngineError when more records are pinned than fit.
[[nodiscard]] std::vector<JSON> selectByQuality(std::span<const JSON> records, std::int64_t count,
                                                double favoriteShare, std::span<const std::string> pinnedIDs);

// As selectByQuality, but after the pinned records the photos are picked person by person, always for
// the person seen least so far, so that everyone named in "persons" appears about equally often; photos
// that name more people lead each person's queue. What is left is filled by selectByQuality.
[[nodiscard]] std::vector<JSON> selectShared(std::span<const JSON> records, std::int64_t count,
                                             double favoriteShare, std::span<const std::string> pinnedIDs);

// selectShared when any record is an object with a "persons" array (even an empty one), else
// selectByQuality. The renderer chooses every poster's photos through this.
[[nodiscard]] std::vector<JSON> selectPreferred(std::span<const JSON> records, std::int64_t count,
                                                double favoriteShare, std::span<const std::string> pinnedIDs);

}  // namespace rirazovar::PhotoMath
