#pragma once
// The id of a photo record.
#include <string>

#include "engine/core/json.h"

namespace rirazovar {

// The string of the record's last "id" pair; empty when the value is no object, has no such pair, or
// that pair holds no string.
[[nodiscard]] std::string photoID(const JSON& record);

}  // namespace rirazovar
