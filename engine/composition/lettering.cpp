#include "engine/composition/lettering.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>

#include "engine/composition/renderer_colour.h"
#include "engine/composition/tile_alpha.h"
#include "engine/core/json_members.h"
#include "engine/core/unicode_text.h"

namespace rirazovar::Renderer {

namespace {

using Colour = std::array<std::uint8_t, 3>;

// The page the lettering's measures are given on, and the band where a style's mask shows none.
constexpr double pageWidth = 2400;
constexpr double pageHeight = 1697;
constexpr double defaultBandTop = 235;
constexpr double defaultBandBottom = 1355;

struct SurfaceDeleter {
    void operator()(cairo_surface_t* surface) const { cairo_surface_destroy(surface); }
};
struct ContextDeleter {
    void operator()(cairo_t* context) const { cairo_destroy(context); }
};

// A width × height coverage bitmap, 0 where nothing is drawn: the outlines that draw adds to the
// context's path (y down, origin at the top left) filled anti-aliased with full coverage.
PillowImage coverage(std::int64_t width, std::int64_t height, const std::function<void(cairo_t*)>& draw)
{
    const std::unique_ptr<cairo_surface_t, SurfaceDeleter> surface(
        cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(width), static_cast<int>(height)));
    const std::unique_ptr<cairo_t, ContextDeleter> context(cairo_create(surface.get()));
    cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_GRAY);
    cairo_set_source_rgba(context.get(), 1, 1, 1, 1);
    cairo_new_path(context.get());
    draw(context.get());
    cairo_set_fill_rule(context.get(), CAIRO_FILL_RULE_WINDING);
    cairo_fill(context.get());
    cairo_surface_flush(surface.get());
    const auto stride = static_cast<std::int64_t>(cairo_image_surface_get_stride(surface.get()));
    const std::uint8_t* data = cairo_image_surface_get_data(surface.get());
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height));
    for (std::int64_t row = 0; row < height && data; ++row)
        std::copy_n(data + row * stride, width, pixels.begin() + row * width);
    return PillowImage(width, height, 1, std::move(pixels));
}

// Shapes a style line's text at pt pixels with the line's tracking.
ShapedLine shape(const std::string& text, const TextStyle::Line& line, double pt, const std::filesystem::path& assets)
{
    return ShapedLine(text, line.face.font(pt, assets), pt * line.tracking);
}

// Shrinks a line wider than the limit: straight to the size that would fit (not below the minimum),
// then by 1 % steps while it is still too wide and above the minimum.
ShapedLine fitted(ShapedLine shaped, const std::string& text, const TextStyle::Line& line, double pt, double minimum,
                  double limit, const std::filesystem::path& assets)
{
    if (shaped.width <= limit)
        return shaped;
    double size = std::max(pt * limit / shaped.width, minimum);
    shaped = shape(text, line, size, assets);
    while (shaped.width > limit && size > minimum) {
        size *= 0.99;
        shaped = shape(text, line, size, assets);
    }
    return shaped;
}

// The characters of a text, each a user-perceived character.
std::vector<std::string_view> characters(std::string_view text)
{
    std::vector<std::string_view> result;
    while (!text.empty()) {
        auto first = UnicodeText::leadingCharacters(text, 1);
        if (first.empty())
            first = text.substr(0, 1);
        result.push_back(first);
        text.remove_prefix(first.size());
    }
    return result;
}

// The font's ascent above the baseline in pixels, whole pixels up.
double ascent(const Font& font)
{
    const FT_Face face = font.face();
    return std::ceil(static_cast<double>(face->ascender) * font.size() / static_cast<double>(face->units_per_EM));
}

// One measured piece with its left edge at X and the top of its line at top.
void drawPiece(PillowImage& canvas, const Layout::TextLine& piece, double x, double offset, double top, Colour colour)
{
    const double baseline = top + ascent(piece.font);
    const auto bitmap = drawTextLine(piece, offset);
    if (bitmap.width() < 1 || bitmap.height() < 1)
        return;
    blendCoverage(canvas, bitmap, static_cast<std::int64_t>(x) + piece.xMin,
                  static_cast<std::int64_t>(baseline) - piece.yMax, colour);
}

// Each character measured alone and set with a fixed spacing, the whole centred across the canvas.
void drawSpacedLetters(PillowImage& canvas, const std::string& text, const Font& font, double spacing, double top,
                       Colour colour)
{
    std::vector<Layout::TextLine> letters;
    double sum = 0;
    for (const auto character : characters(text)) {
        letters.emplace_back(character, font);
        sum += static_cast<double>(letters.back().advance);
    }
    const auto count = static_cast<double>(letters.size());
    double pen = ((static_cast<double>(canvas.width()) - sum) - spacing * (count - 1)) * 0.5;
    for (const auto& letter : letters) {
        drawPiece(canvas, letter, std::nearbyint(pen), 0, top, colour);
        pen += spacing + static_cast<double>(letter.advance);
    }
}

}  // namespace

std::optional<std::pair<double, double>> letteringBand(const PillowImage& mask)
{
    std::optional<std::int64_t> first;
    std::int64_t last = 0;
    const auto pixels = mask.pixels();
    for (std::int64_t row = 0; row < mask.height(); ++row) {
        const auto begin = pixels.begin() + row * mask.width();
        if (std::any_of(begin, begin + mask.width(), [](std::uint8_t value) { return value >= 128; })) {
            if (!first)
                first = row;
            last = row;
        }
    }
    if (!first)
        return std::nullopt;
    return std::pair{static_cast<double>(*first), static_cast<double>(last + 1)};
}

std::pair<double, double> letteringBandOf(const std::optional<PillowImage>& bandMask, std::int64_t height)
{
    const double h = static_cast<double>(height);
    if (!bandMask)
        return {defaultBandTop * h / pageHeight, defaultBandBottom * h / pageHeight};
    const auto band = letteringBand(*bandMask).value_or(std::pair{defaultBandTop, defaultBandBottom});
    const double scale = h / static_cast<double>(bandMask->height());
    return {band.first * scale, band.second * scale};
}

std::vector<PlacedLine> placeLines(const JSON& text, const TextStyle& style, double top, double bottom,
                                   std::int64_t width, std::int64_t height, const std::filesystem::path& assets)
{
    const double W = static_cast<double>(width), H = static_cast<double>(height);
    const double s = std::max(W, H) / pageWidth;
    const double m = 0.04 * H;
    const std::string caption = stringMember(text, "caption").value_or("");
    const double c = bottom + s * style.caption.gap;
    const struct {
        PlacedLine::Role role;
        std::string text;
        const TextStyle::Line& line;
        double y;
    } candidates[] = {
        {PlacedLine::Role::name, stringMember(text, "title").value_or(""), style.name, top - s * style.name.gap},
        {PlacedLine::Role::caption, caption, style.caption, c},
        {PlacedLine::Role::small, stringMember(text, "years").value_or(""), style.small, caption.empty() ? c : c + s * style.small.gap},
    };
    std::vector<PlacedLine> placed;
    for (const auto& candidate : candidates) {
        if (candidate.text.empty())
            continue;
        const auto& line = candidate.line;
        const bool isName = candidate.role == PlacedLine::Role::name;
        const double size = line.size * (isName ? style.nameScale : 1.0);
        const std::string words = line.upper ? UnicodeText::uppercased(candidate.text) : candidate.text;
        const double limit = line.maxWidth * W;
        const double pt = s * size;
        auto shaped = fitted(shape(words, line, pt, assets), words, line, pt, pt * line.minimumScale, limit, assets);
        const double y = candidate.y;
        // A name that would reach into the top margin is made smaller rather than pushed down.
        if (isName && style.keepsClearance && shaped.ink && shaped.ink->maxY > y - m && y > m) {
            const double clear = s * size * (y - m) / shaped.ink->maxY;
            shaped = fitted(shape(words, line, clear, assets), words, line, clear, clear * line.minimumScale, limit,
                            assets);
        }
        double baseline = y;
        if (shaped.ink) {
            // Both margins cannot always hold; the bottom one wins.
            baseline = std::max(y, m + shaped.ink->maxY);
            baseline = std::min(baseline, (H - m) + shaped.ink->minY);
        }
        placed.push_back({candidate.role, std::move(shaped), baseline});
    }
    return placed;
}

void drawPlacedLine(PillowImage& canvas, const PlacedLine& placed, Colour colour)
{
    const auto& line = placed.line;
    if (!line.ink)
        return;
    const double left = static_cast<double>(canvas.width()) * 0.5 - line.width * 0.5;
    const double b = placed.baseline;
    const auto x0 = static_cast<std::int64_t>(std::floor(left + line.ink->minX)) - 1;
    const auto x1 = static_cast<std::int64_t>(std::ceil(left + line.ink->maxX)) + 1;
    const auto y0 = static_cast<std::int64_t>(std::floor(b - line.ink->maxY)) - 1;
    const auto y1 = static_cast<std::int64_t>(std::ceil(b - line.ink->minY)) + 1;
    if (x1 - x0 < 1 || y1 - y0 < 1)
        return;
    const auto bitmap = coverage(x1 - x0, y1 - y0, [&](cairo_t* context) {
        for (std::size_t i = 0; i < line.glyphs.size(); ++i)
            Layout::appendGlyphOutline(context, line.font, line.glyphs[i], left - static_cast<double>(x0) + line.positions[i].x,
                                       b - static_cast<double>(y0) - line.positions[i].y);
    });
    blendCoverage(canvas, bitmap, x0, y0, colour);
}

PillowImage drawTextLine(const Layout::TextLine& line, double offset)
{
    return coverage(line.xMax - line.xMin + 2, line.yMax - line.yMin, [&](cairo_t* context) {
        cairo_translate(context, offset, 0);
        line.draw(context);
    });
}

void drawTypographyLettering(PillowImage& canvas, double sx, double sy, const JSON& text, const Layout::Fonts& fonts,
                             const PosterColours& colours)
{
    const auto ink = rgb(colours.ink);
    const double W = static_cast<double>(canvas.width());
    if (const auto title = stringMember(text, "title").value_or(""); !title.empty()) {
        const auto font = Layout::font(fonts.name, static_cast<std::int64_t>(std::nearbyint(46 * sx)));
        drawSpacedLetters(canvas, UnicodeText::uppercased(title), font, 14 * sx, std::nearbyint(87 * sy), ink);
    }
    if (const auto caption = stringMember(text, "caption").value_or(""); !caption.empty()) {
        auto size = static_cast<std::int64_t>(std::nearbyint(49 * sx));
        Layout::TextLine line(caption, Layout::font(fonts.caption, size));
        if (static_cast<double>(line.advance) > 0.9 * W) {
            const auto smallest = static_cast<std::int64_t>(std::nearbyint(20 * sx));
            size = std::max(static_cast<std::int64_t>(std::floor(static_cast<double>(size) * W * 0.9 /
                                                                 static_cast<double>(line.advance))),
                            smallest);
            line = Layout::TextLine(caption, Layout::font(fonts.caption, size));
        }
        const double x = (W - static_cast<double>(line.advance)) * 0.5;
        drawPiece(canvas, line, std::floor(x), x - std::floor(x), std::nearbyint(1454 * sy), ink);
    }
    if (const auto years = stringMember(text, "years").value_or(""); !years.empty()) {
        const auto font = Layout::font(fonts.small, static_cast<std::int64_t>(std::nearbyint(21 * sx)));
        drawSpacedLetters(canvas, years, font, 5 * sx, std::nearbyint(1546 * sy), rgb(colours.accent));
    }
}

}  // namespace rirazovar::Renderer
