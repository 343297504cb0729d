#include "engine/imaging/font.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_MULTIPLE_MASTERS_H

#include <cmath>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"

namespace rirazovar {

// Each font owns its own library: FreeType libraries are not safe to share between threads that
// open faces, and a font is loaded once per use, never in a hot loop.
struct Font::Shared {
    FT_Library library = nullptr;
    FT_Face face = nullptr;

    Shared() = default;
    Shared(const Shared&) = delete;
    Shared& operator=(const Shared&) = delete;
    ~Shared()
    {
        if (face)
            FT_Done_Face(face);
        if (library)
            FT_Done_FreeType(library);
    }
};

namespace {

FT_Fixed fixed(double value) { return static_cast<FT_Fixed>(std::lround(value * 65536.0)); }

// The axes of a face with their current values; empty when the face has no variations.
struct Variations {
    std::vector<Font::Axis> axes;
    std::vector<FT_Fixed> coordinates;
};

Variations variationsOf(FT_Library library, FT_Face face)
{
    Variations result;
    if (!FT_HAS_MULTIPLE_MASTERS(face))
        return result;
    FT_MM_Var* master = nullptr;
    if (FT_Get_MM_Var(face, &master) != 0 || !master)
        return result;
    for (FT_UInt i = 0; i < master->num_axis; ++i) {
        const auto& axis = master->axis[i];
        result.axes.push_back({static_cast<std::uint32_t>(axis.tag), axis.minimum / 65536.0, axis.def / 65536.0,
                               axis.maximum / 65536.0});
    }
    result.coordinates.resize(master->num_axis);
    if (FT_Get_Var_Design_Coordinates(face, master->num_axis, result.coordinates.data()) != 0)
        for (FT_UInt i = 0; i < master->num_axis; ++i)
            result.coordinates[i] = master->axis[i].def;
    FT_Done_MM_Var(library, master);
    return result;
}

}  // namespace

Font Font::load(const std::filesystem::path& file, double size, std::span<const Variation> variations)
{
    const auto notFound = [&] { return EngineError(localized("Font not found: ") + file.filename().string()); };
    auto shared = std::make_shared<Shared>();
    if (FT_Init_FreeType(&shared->library) != 0)
        throw notFound();
    if (FT_New_Face(shared->library, file.c_str(), 0, &shared->face) != 0)
        throw notFound();
    if (FT_Set_Char_Size(shared->face, 0, static_cast<FT_F26Dot6>(std::lround(size * 64.0)), 72, 72) != 0)
        throw notFound();
    if (!variations.empty()) {
        auto current = variationsOf(shared->library, shared->face);
        bool changed = false;
        for (const auto& variation : variations)
            for (std::size_t i = 0; i < current.axes.size(); ++i)
                if (current.axes[i].tag == variation.tag) {
                    current.coordinates[i] = fixed(variation.value);
                    changed = true;
                }
        // FreeType clamps each coordinate to its axis's range.
        if (changed && FT_Set_Var_Design_Coordinates(shared->face, static_cast<FT_UInt>(current.coordinates.size()),
                                                     current.coordinates.data()) != 0)
            throw notFound();
    }
    return Font(std::move(shared), size);
}

FT_FaceRec_* Font::face() const { return shared_->face; }

std::vector<Font::Axis> Font::axes() const { return variationsOf(shared_->library, shared_->face).axes; }

std::vector<double> Font::coordinates() const
{
    std::vector<double> result;
    for (const auto value : variationsOf(shared_->library, shared_->face).coordinates)
        result.push_back(value / 65536.0);
    return result;
}

}  // namespace rirazovar
