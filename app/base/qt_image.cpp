#include "app/base/qt_image.h"

namespace rirazovar {

QImage qImage(const PillowImage& image)
{
    QImage::Format format = QImage::Format_Invalid;
    switch (image.bands()) {
    case 1: format = QImage::Format_Grayscale8; break;
    case 3: format = QImage::Format_RGB888; break;
    case 4: format = QImage::Format_RGBA8888; break;
    default: return {};
    }
    if (image.width() <= 0 || image.height() <= 0)
        return {};
    // The Qt image reads the pixels where they are and keeps a copy of the picture (which shares them)
    // alive until its last copy goes.
    auto* kept = new PillowImage(image);
    return QImage(kept->pixels().data(), static_cast<int>(image.width()), static_cast<int>(image.height()),
                  static_cast<qsizetype>(image.width() * image.bands()), format,
                  [](void* picture) { delete static_cast<PillowImage*>(picture); }, kept);
}

}  // namespace rirazovar
