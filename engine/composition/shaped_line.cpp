#include "engine/composition/shaped_line.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <hb-ft.h>
#include <hb.h>

#include <algorithm>
#include <memory>

namespace rirazovar {

namespace {

// Advances and boxes come from the font's design scaled to the size, never hinted.
constexpr FT_Int32 loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

struct FontDeleter {
    void operator()(hb_font_t* font) const { hb_font_destroy(font); }
};
struct BufferDeleter {
    void operator()(hb_buffer_t* buffer) const { hb_buffer_destroy(buffer); }
};

// The glyph's outline box at the size, none when it has no outline.
std::optional<ShapedLine::Box> glyphBox(FT_Face face, std::uint32_t glyph)
{
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE ||
        face->glyph->outline.n_points == 0)
        return std::nullopt;
    FT_BBox box{};
    FT_Outline_Get_BBox(&face->glyph->outline, &box);
    if (box.xMax <= box.xMin || box.yMax <= box.yMin)
        return std::nullopt;
    return ShapedLine::Box{box.xMin / 64.0, box.yMin / 64.0, box.xMax / 64.0, box.yMax / 64.0};
}

}  // namespace

ShapedLine::ShapedLine(std::string_view text, Font shapingFont, double tracking) : font(std::move(shapingFont))
{
    FT_Face face = font.face();
    // The HarfBuzz font reads the face's size and variation coordinates as they are set now.
    const std::unique_ptr<hb_font_t, FontDeleter> shaper(hb_ft_font_create_referenced(face));
    hb_ft_font_set_load_flags(shaper.get(), loadFlags);
    const std::unique_ptr<hb_buffer_t, BufferDeleter> buffer(hb_buffer_create());
    hb_buffer_add_utf8(buffer.get(), text.data(), static_cast<int>(text.size()), 0, static_cast<int>(text.size()));
    hb_buffer_guess_segment_properties(buffer.get());
    // Letters spaced apart must stay separate letters.
    const hb_feature_t noLigatures[] = {{HB_TAG('l', 'i', 'g', 'a'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END},
                                        {HB_TAG('c', 'l', 'i', 'g'), 0, HB_FEATURE_GLOBAL_START, HB_FEATURE_GLOBAL_END}};
    hb_shape(shaper.get(), buffer.get(), tracking != 0 ? noLigatures : nullptr, tracking != 0 ? 2 : 0);

    unsigned count = 0;
    const hb_glyph_info_t* infos = hb_buffer_get_glyph_infos(buffer.get(), &count);
    const hb_glyph_position_t* placements = hb_buffer_get_glyph_positions(buffer.get(), &count);
    // HarfBuzz measures in 26.6 pixels at the face's size.
    double pen = 0;
    for (unsigned i = 0; i < count; ++i) {
        glyphs.push_back(static_cast<std::uint16_t>(infos[i].codepoint));
        positions.push_back({pen + placements[i].x_offset / 64.0 + tracking * i, placements[i].y_offset / 64.0});
        pen += placements[i].x_advance / 64.0;
    }
    width = count == 0 ? pen : pen + tracking * static_cast<double>(count - 1);
    for (std::size_t i = 0; i < glyphs.size(); ++i) {
        const auto box = glyphBox(face, glyphs[i]);
        if (!box)
            continue;
        const Box placed{box->minX + positions[i].x, box->minY + positions[i].y, box->maxX + positions[i].x,
                         box->maxY + positions[i].y};
        ink = ink ? Box{std::min(ink->minX, placed.minX), std::min(ink->minY, placed.minY),
                        std::max(ink->maxX, placed.maxX), std::max(ink->maxY, placed.maxY)}
                  : placed;
    }
}

}  // namespace rirazovar
