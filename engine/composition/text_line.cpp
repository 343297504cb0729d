#include "engine/composition/text_line.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_BBOX_H

#include <cairo.h>

#include <algorithm>
#include <cmath>

#include "engine/core/utf8.h"

namespace rirazovar::Layout {

namespace {

// Outlines and advances are read unhinted, as the font's design scaled to the size.
constexpr FT_Int32 loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

std::int64_t roundedHalfAway(double value) { return static_cast<std::int64_t>(std::round(value)); }

// Replays a FreeType outline (26.6 pixels, y up) onto a Cairo path (y down) at an origin.
struct OutlineSink {
    cairo_t* context;
    double originX;
    double baseline;
    FT_Vector last{};

    double x(FT_Pos value) const { return originX + static_cast<double>(value) / 64.0; }
    double y(FT_Pos value) const { return baseline - static_cast<double>(value) / 64.0; }

    static OutlineSink& of(void* user) { return *static_cast<OutlineSink*>(user); }

    static int moveTo(const FT_Vector* to, void* user)
    {
        auto& sink = of(user);
        cairo_close_path(sink.context);
        cairo_move_to(sink.context, sink.x(to->x), sink.y(to->y));
        sink.last = *to;
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        auto& sink = of(user);
        cairo_line_to(sink.context, sink.x(to->x), sink.y(to->y));
        sink.last = *to;
        return 0;
    }
    // A quadratic curve is the cubic with its controls two thirds of the way to the quadratic one.
    static int conicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto& sink = of(user);
        const double x0 = static_cast<double>(sink.last.x), y0 = static_cast<double>(sink.last.y);
        const double cx = static_cast<double>(control->x), cy = static_cast<double>(control->y);
        const double x3 = static_cast<double>(to->x), y3 = static_cast<double>(to->y);
        const double x1 = x0 + 2.0 / 3.0 * (cx - x0), y1 = y0 + 2.0 / 3.0 * (cy - y0);
        const double x2 = x3 + 2.0 / 3.0 * (cx - x3), y2 = y3 + 2.0 / 3.0 * (cy - y3);
        cairo_curve_to(sink.context, sink.originX + x1 / 64.0, sink.baseline - y1 / 64.0, sink.originX + x2 / 64.0,
                       sink.baseline - y2 / 64.0, sink.x(to->x), sink.y(to->y));
        sink.last = *to;
        return 0;
    }
    static int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
    {
        auto& sink = of(user);
        cairo_curve_to(sink.context, sink.x(control1->x), sink.y(control1->y), sink.x(control2->x),
                       sink.y(control2->y), sink.x(to->x), sink.y(to->y));
        sink.last = *to;
        return 0;
    }
};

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
        if (FT_Load_Glyph(face, glyph, loadFlags) != 0)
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
    FT_Face face = font.face();
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    const FT_Outline_Funcs funcs{&OutlineSink::moveTo, &OutlineSink::lineTo, &OutlineSink::conicTo,
                                 &OutlineSink::cubicTo, 0, 0};
    OutlineSink sink{context, x, baseline, {}};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    cairo_close_path(context);
}

}  // namespace rirazovar::Layout
