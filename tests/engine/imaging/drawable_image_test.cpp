#include "engine/imaging/drawable_image.h"

#include <cairo.h>
#include <gtest/gtest.h>

namespace rirazovar {
namespace {

// The colour Cairo draws at (x, y) when the surface is painted onto a fresh canvas.
std::uint32_t drawnAt(const DrawableImage& image, int x, int y)
{
    const int width = cairo_image_surface_get_width(image.surface());
    const int height = cairo_image_surface_get_height(image.surface());
    cairo_surface_t* canvas = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(canvas);
    cairo_set_source_surface(cr, image.surface(), 0, 0);
    cairo_paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(canvas);
    const auto* row = cairo_image_surface_get_data(canvas) + y * cairo_image_surface_get_stride(canvas);
    const std::uint32_t word = reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    cairo_surface_destroy(canvas);
    return word;
}

TEST(DrawableImage, DrawsTheImagesColours)
{
    const auto rgb = DrawableImage::make(PillowImage(3, 2, 3, {1, 2, 3, 4, 5, 6, 7, 8, 9, 250, 128, 0, 11, 12, 13, 14, 15, 16}));
    ASSERT_TRUE(rgb);
    EXPECT_EQ(drawnAt(*rgb, 0, 0), 0x010203u);
    EXPECT_EQ(drawnAt(*rgb, 0, 1), 0xFA8000u);
    EXPECT_EQ(drawnAt(*rgb, 2, 1), 0x0E0F10u);
    const auto gray = DrawableImage::make(PillowImage(2, 1, 1, {7, 200}));
    ASSERT_TRUE(gray);
    EXPECT_EQ(drawnAt(*gray, 1, 0), 0xC8C8C8u);
}

TEST(DrawableImage, AbsentWithoutAColourForm)
{
    EXPECT_FALSE(DrawableImage::make(PillowImage(2, 2, 4, std::vector<std::uint8_t>(16))));
    EXPECT_FALSE(DrawableImage::make(PillowImage(2, 2, 2, std::vector<std::uint8_t>(8))));
    EXPECT_FALSE(DrawableImage::make(PillowImage(0, 2, 3, {})));
}

}  // namespace
}  // namespace rirazovar
