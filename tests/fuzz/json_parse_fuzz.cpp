// The reader must never crash, hang or overflow the stack; whatever it accepts must come back the same
// from both text forms.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "engine/core/json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using rirazovar::JSON;
    JSON value;
    try {
        value = JSON::parse(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const rirazovar::JSONParseError&) {
        return 0;
    }
    const std::string file = value.pythonFileText();
    if (!(JSON::parse(file) == value))
        std::abort();
    const std::string canonical = value.pythonCanonicalText();
    if (JSON::parse(canonical).pythonCanonicalText() != canonical)
        std::abort();
    return 0;
}
