#include "tests/support/assets.h"

namespace rirazovar::testing {

std::filesystem::path assetsFolder() { return RIRAZOVAR_ASSETS_DIR; }

std::filesystem::path appResourcesFolder() { return assetsFolder().parent_path(); }

}  // namespace rirazovar::testing
