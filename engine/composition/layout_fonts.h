#pragma once
// The font files of a typography and the loading of one font file at a size.
#include <filesystem>
#include <string_view>

#include "engine/imaging/font.h"

namespace rirazovar::Layout {

// The font files of the poster's four kinds of lettering.
struct Fonts {
    std::filesystem::path numeral;  // the occasion mask, numbers and words alike
    std::filesystem::path name;
    std::filesystem::path caption;
    std::filesystem::path small;
    friend bool operator==(const Fonts&, const Fonts&) = default;
};

// The font files of a typography: the assets' "fonts" folder, or for "legacy" the system's
// supplemental fonts where that system has them. Throws EngineError for an unknown typography; does
// not check that the files exist.
[[nodiscard]] Fonts fonts(std::string_view typography, const std::filesystem::path& assets);

// The first face of a font file at a size in pixels, its axes at their defaults. Throws EngineError
// "Font not found: <file name>".
[[nodiscard]] Font font(const std::filesystem::path& file, std::int64_t size);

}  // namespace rirazovar::Layout
