#include "app/friends/qr_image.h"

#include <qrencode.h>

#include <memory>

namespace rirazovar {

std::optional<QImage> qrImage(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code)
        return std::nullopt;

    const int modules = code->width + 2 * qrQuietModules;
    const int side = modules * qrPixelsPerModule;
    QImage image(side, side, QImage::Format_Grayscale8);
    image.fill(Qt::white);
    for (int y = 0; y < code->width; ++y) {
        for (int x = 0; x < code->width; ++x) {
            // The lowest bit of a module's byte says whether it is dark.
            if ((code->data[y * code->width + x] & 1) == 0)
                continue;
            const int left = (x + qrQuietModules) * qrPixelsPerModule;
            const int top = (y + qrQuietModules) * qrPixelsPerModule;
            for (int row = top; row < top + qrPixelsPerModule; ++row) {
                uchar* line = image.scanLine(row);
                std::fill(line + left, line + left + qrPixelsPerModule, uchar{0});
            }
        }
    }
    return image;
}

}  // namespace rirazovar
