#include "engine/composition/occasion_mask.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "engine/composition/layout_fonts.h"
#include "engine/composition/text_line.h"
#include "engine/core/utf8.h"
#include "engine/project/poster_settings.h"
#include "engine/project/shapes.h"

namespace rirazovar::Layout {

namespace {

// The glyph image is drawn this many pixels high (font size or shape height) at scale 1, then only
// ever shrunk to the band.
constexpr double glyphSize = 1500.0;

// Rounds to the nearest integer, halves to even (the default floating-point rounding mode).
std::int64_t roundedHalfEven(double value) { return static_cast<std::int64_t>(std::nearbyint(value)); }

// Draws into a zero-filled w × h grey image: the drawing fills with full coverage, anti-aliased. A
// surface that cannot be made leaves the image black. At print size the glyph is tens of megabytes:
// the surface draws straight into the image's pixels.
template <typename Draw>
PillowImage drawGrey(std::int64_t width, std::int64_t height, Draw draw)
{
    if (width < 1 || height < 1)
        return PillowImage::grey(std::max<std::int64_t>(width, 0), std::max<std::int64_t>(height, 0), 0);
    // An A8 surface holds the coverage itself; its rows are padded to a multiple of four bytes.
    const auto stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, static_cast<int>(width));
    if (stride < width)
        return PillowImage::grey(width, height, 0);
    auto padded = PillowImage::grey(stride, height, 0);
    {
        std::unique_ptr<cairo_surface_t, decltype(&cairo_surface_destroy)> surface(
            cairo_image_surface_create_for_data(padded.mutablePixels().data(), CAIRO_FORMAT_A8, static_cast<int>(width),
                                                static_cast<int>(height), stride),
            &cairo_surface_destroy);
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
            return PillowImage::grey(width, height, 0);
        std::unique_ptr<cairo_t, decltype(&cairo_destroy)> context(cairo_create(surface.get()), &cairo_destroy);
        cairo_set_antialias(context.get(), CAIRO_ANTIALIAS_GRAY);
        cairo_set_source_rgba(context.get(), 1.0, 1.0, 1.0, 1.0);
        draw(context.get());
        cairo_surface_flush(surface.get());
        if (cairo_status(context.get()) != CAIRO_STATUS_SUCCESS)
            return PillowImage::grey(width, height, 0);
    }
    return stride == width ? padded : padded.crop({0, 0, width, height});
}

PillowImage glyphImage(const std::string& occasion, std::string_view typography, const std::filesystem::path& assets,
                       double scale)
{
    if (const auto shape = Shapes::shape(occasion)) {
        const auto height = roundedHalfEven(scale * glyphSize);
        const auto width = static_cast<std::int64_t>(std::round(shape->aspect * static_cast<double>(height)));
        return drawGrey(width, height, [&](cairo_t* context) {
            addOutline(context, Shapes::path(*shape, static_cast<double>(width), static_cast<double>(height)));
            cairo_set_fill_rule(context, CAIRO_FILL_RULE_WINDING);
            cairo_fill(context);
        });
    }
    const auto files = fonts(typography, assets);
    const TextLine line(occasion, font(files.numeral, roundedHalfEven(scale * glyphSize)));
    const auto width = std::max<std::int64_t>(line.xMax - line.xMin, 0);
    const auto height = std::max<std::int64_t>(line.yMax - line.yMin, 0);
    return drawGrey(width, height, [&](cairo_t* context) { line.draw(context); });
}

}  // namespace

std::int64_t scalarCount(std::string_view occasion)
{
    std::int64_t count = 0;
    for (std::size_t index = 0; index < occasion.size(); ++count)
        (void)UTF8::decode(occasion, index);
    return count;
}

PillowImage mask(std::string_view text, std::string_view typography, const std::filesystem::path& assets,
                 double scale, std::optional<Engine::Size> canvas, std::string_view paper, bool portrait)
{
    const auto occasion = Engine::validOccasion(text);
    const auto band = Engine::band(scalarCount(occasion), paper, portrait);
    const auto size = canvas.value_or(Engine::canvas(paper, portrait));

    auto glyph = glyphImage(occasion, typography, assets, scale);
    const auto boxWidth = roundedHalfEven(scale * static_cast<double>(band.width));
    const auto boxHeight = roundedHalfEven(scale * static_cast<double>(band.height));
    if (glyph.width() > 0 && glyph.height() > 0) {
        const auto fitted = glyph.thumbnailSize(boxWidth, boxHeight);
        // A band scaled below one pixel leaves nothing to draw: the mask stays black.
        if (fitted && (fitted->width < 1 || fitted->height < 1))
            glyph = PillowImage(0, 0, 1, {});
        else if (fitted && (fitted->width != glyph.width() || fitted->height != glyph.height()))
            glyph = glyph.resize(fitted->width, fitted->height, PillowImage::Filter::lanczos, std::nullopt, 2.0);
    }

    // Centred on the whole canvas across (not in the band), and vertically in the band.
    const auto width = glyph.width(), height = glyph.height();
    const std::int64_t left = (size.width - width) / 2;
    const std::int64_t top = roundedHalfEven(scale * static_cast<double>(band.top) +
                                             (scale * static_cast<double>(band.height) - static_cast<double>(height)) * 0.5);
    auto placed = PillowImage::grey(std::max<std::int64_t>(size.width, 0), std::max<std::int64_t>(size.height, 0), 0);
    const auto pixels = placed.mutablePixels();
    const auto source = glyph.pixels();
    const auto firstColumn = std::max<std::int64_t>(0, -left);
    const auto lastColumn = std::min<std::int64_t>(width, size.width - left);
    if (firstColumn < lastColumn)
        for (std::int64_t row = std::max<std::int64_t>(0, -top); row < height && top + row < size.height; ++row)
            std::memcpy(pixels.data() + (top + row) * size.width + left + firstColumn,
                        source.data() + row * width + firstColumn, static_cast<std::size_t>(lastColumn - firstColumn));
    return placed;
}

}  // namespace rirazovar::Layout
