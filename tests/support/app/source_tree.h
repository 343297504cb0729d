#pragma once
// The source tree, for tests that read it (the catalogues, the sources' texts, the desktop entry).
#include <filesystem>

namespace rirazovar::testing {

[[nodiscard]] std::filesystem::path sourceFolder();

}  // namespace rirazovar::testing
