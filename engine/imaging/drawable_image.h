#pragma once
// A PillowImage handed to Cairo for drawing: an image surface holding its pixels.
#include <optional>

#include "engine/imaging/pillow_image.h"

using cairo_surface_t = struct _cairo_surface;

namespace rirazovar {

class DrawableImage {
public:
    // A gray image shows its value in all three channels. Absent for other band counts, an empty
    // image, or a size Cairo refuses. Cairo has no 1- or 3-byte pixel format, so the pixels are laid
    // out once as its 32-bit RGB words (opaque, native byte order).
    [[nodiscard]] static std::optional<DrawableImage> make(const PillowImage& image);

    DrawableImage(DrawableImage&& other) noexcept;
    DrawableImage& operator=(DrawableImage&& other) noexcept;
    DrawableImage(const DrawableImage&) = delete;
    DrawableImage& operator=(const DrawableImage&) = delete;
    ~DrawableImage();

    // Owned by this value; callers that keep it longer take their own reference.
    [[nodiscard]] cairo_surface_t* surface() const { return surface_; }

private:
    explicit DrawableImage(cairo_surface_t* surface) : surface_(surface) {}
    cairo_surface_t* surface_;
};

}  // namespace rirazovar
