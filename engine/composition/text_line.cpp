#include "engine/composition/text_line.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/core/utf8.h"
#include "engine/imaging/glyph_outline.h"

namespace rirazovar::Layout {

namespace {

// Outlines and advances are read unhinted, as the font's design scaled to the size.
constexpr FT_Int32 textLineLoadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

std::int64_t roundedHalfAway(double value) { return static_cast<std::int64_t>(std::round(value)); }

}  // namespace

TextLine::TextLine(std::string_view text, Font shapingFont) : font(std::move(shapingFont))
{
    FT_Face face = font.face();
    // A character outside the Basic Multilingual Plane is two UTF-16 units whose second has no glyph
    // of its own: one glyph per scalar.
    for (std::size_t index = 0; index < text.size();) {
        const char32_t scalar = UTF8::decode(text, index);
        glyphs.push_back(FT_Get_Char_Index(face, static_cast<FT_ULong>(scalar)));
    }
    std::int64_t x = 0;
    for (const auto glyph : glyphs) {
        const std::int64_t origin = x;
        pen.push_back(origin);
        if (FT_Load_Glyph(face, glyph, textLineLoadFlags) != 0)
            continue;
        const auto* slot = face->glyph;
        x += roundedHalfAway(static_cast<double>(slot->linearHoriAdvance) / 65536.0);
        xMax = std::max(xMax, x);
        if (slot->format != FT_GLYPH_FORMAT_OUTLINE || slot->outline.n_points == 0)
            continue;
        FT_BBox box{};
        FT_Outline_Get_BBox(const_cast<FT_Outline*>(&slot->outline), &box);
        if (box.xMax <= box.xMin && box.yMax <= box.yMin)
            continue;
        xMin = std::min(xMin, origin + static_cast<std::int64_t>(std::floor(box.xMin / 64.0)));
        xMax = std::max(xMax, origin + static_cast<std::int64_t>(std::ceil(box.xMax / 64.0)));
        yMin = std::min(yMin, static_cast<std::int64_t>(std::floor(box.yMin / 64.0)));
        yMax = std::max(yMax, static_cast<std::int64_t>(std::ceil(box.yMax / 64.0)));
    }
    advance = x;
}

void TextLine::draw(cairo_t* context) const
{
    // y grows downward on the surface, so the baseline lies yMax below the top of the ink box.
    cairo_save(context);
    cairo_new_path(context);
    for (std::size_t i = 0; i < glyphs.size(); ++i)
        appendGlyphOutline(context, font, glyphs[i], static_cast<double>(pen[i] - xMin), static_cast<double>(yMax));
    cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
    cairo_fill(context);
    cairo_restore(context);
}

void appendGlyphOutline(cairo_t* context, const Font& font, std::uint32_t glyph, double x, double baseline)
{
    OutlinePath outline;
    rirazovar::appendGlyphOutline(outline, font, glyph, x, baseline);
    addOutline(context, outline);
}

void addOutline(cairo_t* context, const OutlinePath& path)
{
    for (const auto& element : path.elements()) {
        const auto& p = element.points;
        switch (element.verb) {
        case OutlinePath::Verb::moveTo: cairo_move_to(context, p[0].x, p[0].y); break;
        case OutlinePath::Verb::lineTo: cairo_line_to(context, p[0].x, p[0].y); break;
        case OutlinePath::Verb::cubicTo: cairo_curve_to(context, p[0].x, p[0].y, p[1].x, p[1].y, p[2].x, p[2].y); break;
        case OutlinePath::Verb::close: cairo_close_path(context); break;
        }
    }
}

}  // namespace rirazovar::Layout
