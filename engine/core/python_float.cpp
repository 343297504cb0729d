#include "engine/core/python_float.h"

#include <array>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <string_view>

namespace rirazovar::PythonFloat {

std::string repr(double value)
{
    if (std::isnan(value))
        return "NaN";
    if (std::isinf(value))
        return value < 0 ? "-Infinity" : "Infinity";
    if (value == 0)
        return std::signbit(value) ? "-0.0" : "0.0";

    // The shortest round-trip digits in scientific form, "d.ddde±XX"; to_chars picks the candidate
    // nearest to the exact value when several are equally short.
    std::array<char, 32> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), std::fabs(value),
                                      std::chars_format::scientific);
    const std::string_view scientific(buffer.data(), static_cast<std::size_t>(result.ptr - buffer.data()));
    const auto e = scientific.find('e');
    std::string digits;
    digits.reserve(17);
    for (char c : scientific.substr(0, e))
        if (c != '.')
            digits.push_back(c);
    const int exponent = std::atoi(std::string(scientific.substr(e + 1)).c_str());
    const int count = static_cast<int>(digits.size());

    std::string text = value < 0 ? "-" : "";
    if (exponent < -4 || exponent > 15) {
        text += digits[0];
        if (count > 1) {
            text += '.';
            text.append(digits, 1);
        }
        text += exponent < 0 ? "e-" : "e+";
        const int magnitude = std::abs(exponent);
        if (magnitude < 10)
            text += '0';
        text += std::to_string(magnitude);
    } else if (exponent < 0) {
        text += "0.";
        text.append(static_cast<std::size_t>(-exponent - 1), '0');
        text += digits;
    } else if (count > exponent + 1) {
        text.append(digits, 0, static_cast<std::size_t>(exponent + 1));
        text += '.';
        text.append(digits, static_cast<std::size_t>(exponent + 1));
    } else {
        text += digits;
        text.append(static_cast<std::size_t>(exponent + 1 - count), '0');
        text += ".0";
    }
    return text;
}

}  // namespace rirazovar::PythonFloat
