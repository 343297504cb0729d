#pragma once
// Whether a text has the shape a test expects of it, where the exact text is not known (a time, a
// random or hashed name): '#' stands for one decimal digit, '%' for one lower-case hexadecimal digit,
// every other character for itself.
#include <initializer_list>
#include <string_view>

namespace rirazovar::testing {

[[nodiscard]] inline bool hasShape(std::string_view text, std::string_view shape)
{
    if (text.size() != shape.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        const bool matches = shape[i] == '#'   ? digit
                             : shape[i] == '%' ? digit || (c >= 'a' && c <= 'f')
                                               : c == shape[i];
        if (!matches)
            return false;
    }
    return true;
}

// True when the text has one of the shapes.
[[nodiscard]] inline bool hasShape(std::string_view text, std::initializer_list<std::string_view> shapes)
{
    for (const std::string_view shape : shapes) {
        if (hasShape(text, shape))
            return true;
    }
    return false;
}

// The shape of the engine's UTC time stamps, with or without microseconds.
[[nodiscard]] inline bool isTimestampText(std::string_view text)
{
    return hasShape(text, {"####-##-##T##:##:##+00:00", "####-##-##T##:##:##.######+00:00"});
}

}  // namespace rirazovar::testing
