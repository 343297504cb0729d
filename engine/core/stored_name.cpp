#include "engine/core/stored_name.h"

#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

bool breaksTheLine(char32_t scalar)
{
    return scalar <= 0x1F || (scalar >= 0x7F && scalar <= 0x9F) || scalar == 0x2028 || scalar == 0x2029;
}

}  // namespace

std::string storedName(std::string_view name)
{
    std::string stored;
    stored.reserve(name.size());
    for (std::size_t index = 0; index < name.size();) {
        const std::size_t start = index;
        // An ill-formed sequence decodes as U+FFFD and is copied as the bytes it was.
        if (breaksTheLine(UTF8::decode(name, index)))
            stored += ' ';
        else
            stored.append(name.substr(start, index - start));
    }
    return stored;
}

}  // namespace rirazovar
