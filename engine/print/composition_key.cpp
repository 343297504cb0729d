#include "engine/print/composition_key.h"

#include <array>
#include <string_view>

#include "engine/core/sha256.h"

namespace rirazovar {

namespace {

// Members that are always keyed, null when the layout lacks them.
constexpr std::array<std::string_view, 8> alwaysKeyed{
    "tiles", "paper", "palette", "years", "caption", "show_number_background", "excluded", "pinned_ids",
};
// Members keyed only when present and not null: a layout that lacks one keys as one that holds null.
// The name's size and the caption's style are drawn on the print as much as the lettering is.
constexpr std::array<std::string_view, 9> keyedWhenSet{
    "title", "occasion", "typography", "background", "text_style", "grid", "mosaic_style", "caption_style",
    "text_scale",
};

}  // namespace

std::string compositionKey(const JSON& layout)
{
    JSON key = JSON::object();
    for (const std::string_view name : alwaysKeyed) {
        const JSON* value = layout.find(name);
        key.set(name, value ? *value : JSON());
    }
    for (const std::string_view name : keyedWhenSet)
        if (const JSON* value = layout.find(name); value && !value->isNull())
            key.set(name, *value);
    // The canonical text sorts the keys at every depth, so neither the layout's member order nor the
    // order above reaches the digest.
    return sha256Hex(key.pythonCanonicalText());
}

}  // namespace rirazovar
