#pragma once
// Engine pictures shown by Qt, and Qt pictures handed to the engine.
#include <QImage>

#include "engine/imaging/pillow_image.h"

namespace rirazovar {

// The picture as a Qt image sharing its pixels (1, 3 or 4 bands); a null image for any other.
[[nodiscard]] QImage qImage(const PillowImage& image);
// The picture's colours as a 3-band engine picture (any alpha dropped), in its pixels, not its points;
// an image without pixels for a null one.
[[nodiscard]] PillowImage pillowImage(const QImage& image);

}  // namespace rirazovar
