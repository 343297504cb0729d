#pragma once
// The QR code of a text, as the link rows show a share address: error correction level M, the text's
// UTF-8 bytes in 8-bit mode, the standard quiet zone of four modules on every side, each module an
// 8 × 8 block of pixels, black on white.
#include <QImage>
#include <QString>
#include <optional>

namespace rirazovar {

inline constexpr int qrQuietModules = 4;
inline constexpr int qrPixelsPerModule = 8;

// None when the text does not fit in a QR code.
[[nodiscard]] std::optional<QImage> qrImage(const QString& text);

}  // namespace rirazovar
