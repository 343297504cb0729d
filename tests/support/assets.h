#pragma once
// The assets folder this build tree assembled (the lettering fonts among them).
#include <filesystem>

namespace rirazovar::testing {

[[nodiscard]] std::filesystem::path assetsFolder();
// The application's resources folder of this build tree (Resources/app): the assets folder and the
// shop catalogue.
[[nodiscard]] std::filesystem::path appResourcesFolder();

}  // namespace rirazovar::testing
