#pragma once
// How GoogleTest prints a JSON value in a failed expectation: as the file would hold it.
#include <ostream>

#include "engine/core/json.h"

namespace rirazovar {

inline void PrintTo(const JSON& value, std::ostream* output) { *output << value.pythonFileText(); }

}  // namespace rirazovar
