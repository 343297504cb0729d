#include "engine/core/rounding.h"

#include <charconv>
#include <string_view>

#include "engine/core/json.h"

namespace rirazovar::PhotoMath {

double rounded(double value, int places)
{
    // to_chars in fixed form writes exactly what "%.<places>f" writes in the C locale, whatever locale
    // the process runs in (the application sets the user's, whose decimal mark may be a comma).
    char buffer[400];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, places < 0 ? 0 : places);
    if (result.ec != std::errc())
        return value;
    const auto read = readNumberText(std::string_view(buffer, static_cast<std::size_t>(result.ptr - buffer)));
    return read ? *read : value;
}

}  // namespace rirazovar::PhotoMath
