#pragma once
// The steps of the user's journey, in order: making the poster (photos, person, occasion), tuning it
// (mosaic), choosing the gift (choose) and ordering it (order). An open project starts at mosaic.
//
// Comes with "The journey strip": the stages that group the steps and the strip that shows them. Here only
// the steps, which the session keeps.
#include <cstdint>

namespace rirazovar {

enum class JourneyStep : std::uint8_t { photos, person, occasion, mosaic, choose, order };

}  // namespace rirazovar
