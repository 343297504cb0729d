#include "engine/selection/photo_metrics.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "engine/core/rounding.h"

namespace rirazovar::PhotoMath {

namespace {

// The first `count` bands of every pixel.
PillowImage firstBands(const PillowImage& image, std::int64_t count)
{
    const auto pixels = static_cast<std::size_t>(image.width() * image.height());
    const auto bands = static_cast<std::size_t>(image.bands()), kept = static_cast<std::size_t>(count);
    std::vector<std::uint8_t> out(pixels * kept);
    for (std::size_t i = 0; i < pixels; ++i)
        for (std::size_t b = 0; b < kept; ++b)
            out[i * kept + b] = image.pixels()[i * bands + b];
    return PillowImage(image.width(), image.height(), count, std::move(out));
}

// The first three bands as red, green and blue; an image of fewer bands is gray in its first band.
PillowImage asRgb(const PillowImage& image)
{
    if (image.bands() == 3)
        return image;
    if (image.bands() > 3)
        return firstBands(image, 3);
    return firstBands(image, 1).rgb();
}

PillowImage resampled(const PillowImage& image, std::int64_t width, std::int64_t height)
{
    if (image.width() == width && image.height() == height)
        return image;
    return image.resize(width, height, PillowImage::Filter::bicubic);
}

struct CropShape {
    double smallest;      // share of the short side the square has at least
    double widthFactor;   // the square's side against the union's width
    double heightFactor;  // and against its height
    double lift;          // share of the side the centre moves down, so the boxes sit high
};

PillowImage::Box squareAround(std::int64_t width, std::int64_t height, const FractionBoxes& boxes, CropShape shape)
{
    const auto w = static_cast<double>(width), h = static_cast<double>(height);
    const double shortSide = std::min(w, h);
    double side = shortSide, centreX = w / 2, centreY = h / 2;
    double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
    for (const auto& box : boxes) {
        if (box.size() < 4)
            continue;
        left = std::min(left, box[0]);
        top = std::min(top, box[1]);
        right = std::max(right, box[2]);
        bottom = std::max(bottom, box[3]);
    }
    if (left != INFINITY) {
        left *= w, right *= w, top *= h, bottom *= h;
        side = std::min(std::max({shape.smallest * shortSide, shape.widthFactor * (right - left),
                                  shape.heightFactor * (bottom - top)}),
                        shortSide);
        centreX = (left + right) / 2;
        centreY = (top + bottom) / 2 + shape.lift * side;
    }
    const double x = std::max(std::min(centreX - side / 2, w - side), 0.0);
    const double y = std::max(std::min(centreY - side / 2, h - side), 0.0);
    // Halves go to the even integer.
    const auto even = [](double v) { return static_cast<std::int64_t>(std::nearbyint(v)); };
    return {even(x), even(y), even(x + side), even(y + side)};
}

}  // namespace

double pairwiseSum(std::span<const double> values)
{
    const std::size_t n = values.size();
    if (n < 8) {
        double sum = 0.0;
        for (const double v : values)
            sum += v;
        return sum;
    }
    if (n <= 128) {
        double s[8];
        for (std::size_t k = 0; k < 8; ++k)
            s[k] = values[k];
        std::size_t i = 8;
        for (; i + 8 <= n; i += 8)
            for (std::size_t k = 0; k < 8; ++k)
                s[k] += values[i + k];
        double total = ((s[0] + s[1]) + (s[2] + s[3])) + ((s[4] + s[5]) + (s[6] + s[7]));
        for (; i < n; ++i)
            total += values[i];
        return total;
    }
    const std::size_t half = n / 2 / 8 * 8;
    return pairwiseSum(values.first(half)) + pairwiseSum(values.subspan(half));
}

JSON metrics(const PillowImage& image)
{
    const PillowImage rgb = asRgb(image);

    constexpr std::int64_t side = 128;
    const PillowImage small = resampled(rgb, side, side).gray();
    const auto g = [&](std::int64_t x, std::int64_t y) { return static_cast<double>(small.pixels()[y * side + x]); };
    std::vector<double> laplacian;
    laplacian.reserve((side - 2) * (side - 2));
    for (std::int64_t y = 1; y < side - 1; ++y)
        for (std::int64_t x = 1; x < side - 1; ++x)
            laplacian.push_back(4 * g(x, y) - g(x, y - 1) - g(x, y + 1) - g(x - 1, y) - g(x + 1, y));
    const auto count = static_cast<double>(laplacian.size());
    const double mean = pairwiseSum(laplacian) / count;
    for (double& v : laplacian)
        v = (v - mean) * (v - mean);
    const double sharpness = pairwiseSum(laplacian) / count;
    const auto wellExposed = std::count_if(small.pixels().begin(), small.pixels().end(),
                                           [](std::uint8_t v) { return v >= 16 && v <= 241; });
    const double exposure = static_cast<double>(wellExposed) / static_cast<double>(side * side);

    const PillowImage hashImage = resampled(rgb, 9, 8).gray();
    std::uint64_t hash = 0;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 8; ++c)
            if (hashImage.pixels()[r * 9 + c + 1] > hashImage.pixels()[r * 9 + c])
                hash |= std::uint64_t{1} << (8 * r + c);
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(hash));

    const PillowImage pixel = resampled(rgb, 1, 1);
    return JSON::object({
        {"sharpness", JSON::fromDouble(rounded(sharpness, 2))},
        {"exposure", JSON::fromDouble(rounded(exposure, 3))},
        {"dhash", JSON(std::string(hex))},
        {"color", JSON::array({JSON::fromInt(pixel.pixels()[0]), JSON::fromInt(pixel.pixels()[1]),
                               JSON::fromInt(pixel.pixels()[2])})},
    });
}

PillowImage::Box faceCropBox(std::int64_t width, std::int64_t height, const FractionBoxes& faces)
{
    return squareAround(width, height, faces, {0.72, 2.6, 3.0, 0.12});
}

PillowImage::Box focusCropBox(std::int64_t width, std::int64_t height, const FractionBoxes& boxes)
{
    return squareAround(width, height, boxes, {0.6, 1.15, 1.15, 0.0});
}

PillowImage faceCrop(const PillowImage& image, const FractionBoxes& faces)
{
    return image.crop(faceCropBox(image.width(), image.height(), faces));
}

}  // namespace rirazovar::PhotoMath
