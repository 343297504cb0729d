#include "engine/feedback/feedback_screenshot.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/imaging/image_files.h"

namespace rirazovar::FeedbackScreenshot {

namespace {

constexpr std::int64_t smallestSide = 480;
constexpr std::array<int, 4> qualities{72, 60, 48, 36};

// The picture as 3 bands: grey spread to all three, a fourth band (alpha) dropped.
PillowImage withoutAlpha(const PillowImage& image)
{
    if (image.bands() != 4)
        return image.rgb();
    const auto source = image.pixels();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(image.width() * image.height() * 3));
    for (std::size_t from = 0, to = 0; to < pixels.size(); from += 4, to += 3)
        std::copy_n(source.begin() + static_cast<std::ptrdiff_t>(from), 3, pixels.begin() + static_cast<std::ptrdiff_t>(to));
    return PillowImage(image.width(), image.height(), 3, std::move(pixels));
}

// The picture within the side, never enlarged.
PillowImage fitted(const PillowImage& image, std::int64_t side)
{
    const std::int64_t longer = std::max(image.width(), image.height());
    if (side >= longer)
        return image;
    const double scale = static_cast<double>(side) / static_cast<double>(longer);
    const auto scaled = [&](std::int64_t length) {
        return std::max<std::int64_t>(1, std::llround(static_cast<double>(length) * scale));
    };
    return image.resize(scaled(image.width()), scaled(image.height()), PillowImage::Filter::lanczos);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> jpeg(const PillowImage& image, std::int64_t maxSide, std::size_t maxBytes,
                                              const Encoder& encode)
{
    if (maxSide < smallestSide || image.width() < 1 || image.height() < 1)
        return std::nullopt;
    const Encoder& encoder = encode ? encode : Encoder(ImageFiles::jpegData);
    const PillowImage picture = withoutAlpha(image);
    for (std::int64_t side = maxSide; side >= smallestSide; side = side * 3 / 4) {
        const PillowImage scaled = fitted(picture, side);
        for (const int quality : qualities) {
            auto bytes = encoder(scaled, quality);
            if (bytes && bytes->size() <= maxBytes)
                return bytes;
        }
    }
    return std::nullopt;
}

}  // namespace rirazovar::FeedbackScreenshot
