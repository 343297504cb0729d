#include "engine/core/rounding.h"

#include <cstdio>
#include <string>

#include "engine/core/json.h"

namespace rirazovar::PhotoMath {

double rounded(double value, int places)
{
    // snprintf formats in the C locale only when the process runs in it; "%.*f" has no grouping and
    // the decimal point is the one thing a locale changes, so it is put back before reading.
    char buffer[400];
    const int length = std::snprintf(buffer, sizeof buffer, "%.*f", places < 0 ? 0 : places, value);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer)
        return value;
    std::string text(buffer, static_cast<std::size_t>(length));
    for (char& c : text)
        if (c == ',')
            c = '.';
    const auto read = readNumberText(text);
    return read ? *read : value;
}

}  // namespace rirazovar::PhotoMath
