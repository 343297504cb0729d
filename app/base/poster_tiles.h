#pragma once
// How many tiles a first poster aims for, for the screens that speak of it before the poster exists (the
// choice of a subject) and for the build that makes it.
#include <cstdint>
#include <string>

namespace rirazovar {

// The tile count that stands in for a paper the engine does not know.
inline constexpr std::int64_t fallbackPosterTiles = 240;

// The tile count the first poster aims for on a paper: its balanced density, fallbackPosterTiles for a
// paper the engine does not know.
[[nodiscard]] std::int64_t firstPosterTiles(const std::string& paper);

}  // namespace rirazovar
