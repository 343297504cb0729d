#include "engine/composition/layout_fonts.h"

#include <system_error>

#include "engine/project/poster_settings.h"

namespace rirazovar::Layout {

namespace {

// The older typography was drawn with a desktop system's supplemental fonts; where they are absent
// (every system without that folder) it is drawn with the assets' fonts.
const std::filesystem::path systemFonts = "/System/Library/Fonts/Supplemental";

}  // namespace

Fonts fonts(std::string_view typography, const std::filesystem::path& assets)
{
    const auto checked = Engine::validTypography(typography);
    std::error_code error;
    if (checked == "legacy" && std::filesystem::exists(systemFonts / "Arial Black.ttf", error))
        return {systemFonts / "Arial Black.ttf", systemFonts / "Arial.ttf", systemFonts / "Georgia Italic.ttf",
                systemFonts / "Arial.ttf"};
    const auto folder = assets / "fonts";
    return {folder / "ArchivoBlack-Regular.ttf", folder / "Inter-Variable.ttf",
            folder / "PlayfairDisplay-Italic-Variable.ttf", folder / "Inter-Variable.ttf"};
}

Font font(const std::filesystem::path& file, std::int64_t size) { return Font::load(file, static_cast<double>(size)); }

}  // namespace rirazovar::Layout
