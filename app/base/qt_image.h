#pragma once
// Engine pictures shown by Qt.
#include <QImage>

#include "engine/imaging/pillow_image.h"

namespace rirazovar {

// The picture as a Qt image sharing its pixels (1, 3 or 4 bands); a null image for any other.
[[nodiscard]] QImage qImage(const PillowImage& image);

}  // namespace rirazovar
