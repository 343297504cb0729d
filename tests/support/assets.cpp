#include "tests/support/assets.h"

namespace rirazovar::testing {

std::filesystem::path assetsFolder() { return RIRAZOVAR_ASSETS_DIR; }

}  // namespace rirazovar::testing
