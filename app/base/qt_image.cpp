#include "app/base/qt_image.h"

#include <algorithm>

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

PillowImage pillowImage(const QImage& image)
{
    if (image.isNull())
        return PillowImage(0, 0, 3, {});
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    const auto width = static_cast<std::size_t>(rgb.width());
    const auto row = width * 3;
    std::vector<std::uint8_t> pixels(row * static_cast<std::size_t>(rgb.height()));
    for (int y = 0; y < rgb.height(); ++y)
        std::copy_n(rgb.constScanLine(y), row, pixels.begin() + static_cast<std::ptrdiff_t>(row * static_cast<std::size_t>(y)));
    return PillowImage(rgb.width(), rgb.height(), 3, std::move(pixels));
}

}  // namespace rirazovar
