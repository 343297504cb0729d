#pragma once
// The assets folder this build tree assembled (the lettering fonts among them).
#include <filesystem>

namespace rirazovar::testing {

[[nodiscard]] std::filesystem::path assetsFolder();

}  // namespace rirazovar::testing
