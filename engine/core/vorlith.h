#pragma once
// Constants of the engine library as a whole.

namespace rirazovar::Vorlith {

// The version of the fixture data the engine's test fixtures follow.
inline constexpr int fixtureVersion = 1;

}  // namespace rirazovar::Vorlith
