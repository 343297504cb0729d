#include "engine/imaging/glyph_outline.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace rirazovar {

namespace {

// Outlines are read unhinted, as the font's design scaled to the size.
constexpr FT_Int32 loadFlags = FT_LOAD_NO_HINTING | FT_LOAD_NO_BITMAP;

// Replays a FreeType outline (26.6 pixels, y up) onto a path (y down) at an origin.
struct OutlineSink {
    OutlinePath& path;
    double originX;
    double baseline;
    bool open = false;
    FT_Vector last{};

    OutlinePath::Point point(const FT_Vector& v) const
    {
        return {originX + static_cast<double>(v.x) / 64.0, baseline - static_cast<double>(v.y) / 64.0};
    }

    static OutlineSink& of(void* user) { return *static_cast<OutlineSink*>(user); }

    static int moveTo(const FT_Vector* to, void* user)
    {
        auto& sink = of(user);
        if (sink.open)
            sink.path.close();
        sink.path.moveTo(sink.point(*to));
        sink.open = true;
        sink.last = *to;
        return 0;
    }
    static int lineTo(const FT_Vector* to, void* user)
    {
        auto& sink = of(user);
        sink.path.lineTo(sink.point(*to));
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
        sink.path.cubicTo({sink.originX + x1 / 64.0, sink.baseline - y1 / 64.0},
                          {sink.originX + x2 / 64.0, sink.baseline - y2 / 64.0}, sink.point(*to));
        sink.last = *to;
        return 0;
    }
    static int cubicTo(const FT_Vector* control1, const FT_Vector* control2, const FT_Vector* to, void* user)
    {
        auto& sink = of(user);
        sink.path.cubicTo(sink.point(*control1), sink.point(*control2), sink.point(*to));
        sink.last = *to;
        return 0;
    }
};

}  // namespace

void appendGlyphOutline(OutlinePath& path, const Font& font, std::uint32_t glyph, double x, double baseline)
{
    FT_Face face = font.face();
    if (FT_Load_Glyph(face, glyph, loadFlags) != 0 || face->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
        return;
    const FT_Outline_Funcs funcs{&OutlineSink::moveTo, &OutlineSink::lineTo, &OutlineSink::conicTo,
                                 &OutlineSink::cubicTo, 0, 0};
    OutlineSink sink{path, x, baseline};
    FT_Outline_Decompose(&face->glyph->outline, &funcs, &sink);
    if (sink.open)
        path.close();
}

}  // namespace rirazovar
