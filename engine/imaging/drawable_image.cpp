#include "engine/imaging/drawable_image.h"

#include <cstdint>
#include <utility>

#include <cairo.h>
#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace rirazovar {

std::optional<DrawableImage> DrawableImage::make(const PillowImage& image)
{
    const std::int64_t bands = image.bands();
    if ((bands != 1 && bands != 3) || image.width() < 1 || image.height() < 1 || image.width() > 32767 ||
        image.height() > 32767)
        return std::nullopt;
    const int width = static_cast<int>(image.width()), height = static_cast<int>(image.height());
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
        cairo_surface_destroy(surface);
        return std::nullopt;
    }
    cairo_surface_flush(surface);
    unsigned char* data = cairo_image_surface_get_data(surface);
    const int stride = cairo_image_surface_get_stride(surface);
    const std::uint8_t* pixels = image.pixels().data();
    tbb::parallel_for(tbb::blocked_range<int>(0, height, 16), [&](const tbb::blocked_range<int>& rows) {
        for (int y = rows.begin(); y != rows.end(); ++y) {
            auto* out = reinterpret_cast<std::uint32_t*>(data + static_cast<std::ptrdiff_t>(y) * stride);
            const std::uint8_t* in = pixels + static_cast<std::int64_t>(y) * width * bands;
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = in + x * bands;
                const std::uint32_t r = p[0], g = p[bands == 3 ? 1 : 0], b = p[bands == 3 ? 2 : 0];
                out[x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
    });
    cairo_surface_mark_dirty(surface);
    return DrawableImage(surface);
}

DrawableImage::DrawableImage(DrawableImage&& other) noexcept : surface_(std::exchange(other.surface_, nullptr)) {}

DrawableImage& DrawableImage::operator=(DrawableImage&& other) noexcept
{
    std::swap(surface_, other.surface_);
    return *this;
}

DrawableImage::~DrawableImage()
{
    if (surface_ != nullptr)
        cairo_surface_destroy(surface_);
}

}  // namespace rirazovar
