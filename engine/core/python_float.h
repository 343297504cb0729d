#pragma once
// The one text of a binary64 number in the system, the same as Python's float repr: the shortest
// digits that read back to the same value, exponent form below 1e-4 and from 1e16 on.
#include <string>

namespace rirazovar::PythonFloat {

// "1.0", "0.1", "1e-05", "1e+16", "-0.0", "Infinity", "-Infinity", "NaN".
[[nodiscard]] std::string repr(double value);

}  // namespace rirazovar::PythonFloat
