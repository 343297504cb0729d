#pragma once
// How many tiles a first poster aims for, for the screens that speak of it before the poster exists (the
// choice of a subject) and for the build that makes it.
#include <cstdint>
#include <string>

namespace rirazovar {

// The tile count the first poster aims for on a paper: its balanced density, 240 for a paper the
// engine does not know.
[[nodiscard]] std::int64_t firstPosterTiles(const std::string& paper);

}  // namespace rirazovar
