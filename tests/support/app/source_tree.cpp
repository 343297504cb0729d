#include "tests/support/app/source_tree.h"

namespace rirazovar::testing {

std::filesystem::path sourceFolder() { return RIRAZOVAR_SOURCE_DIR; }

}  // namespace rirazovar::testing
