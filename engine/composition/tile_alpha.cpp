#include "engine/composition/tile_alpha.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <vector>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

namespace rirazovar::Renderer {

namespace {

std::uint8_t blend(std::uint32_t destination, std::uint32_t source, std::uint32_t alpha)
{
    const std::uint32_t t = destination * (255 - alpha) + source * alpha + 128;
    return static_cast<std::uint8_t>((t + (t >> 8)) >> 8);
}

// The distance of a corner column (or row) from the corner circle's centre, or none for the middle.
// A column within the radius of both edges is measured from the first.
std::optional<double> cornerDistance(std::int64_t index, std::int64_t size, std::int64_t radius)
{
    if (index < radius)
        return static_cast<double>(radius - index) - 0.5;
    if (index >= size - radius)
        return static_cast<double>(index - (size - 1 - radius)) - 0.5;
    return std::nullopt;
}

// The corner rows or columns of a side: the first and the last `radius`, each once.
std::vector<std::int64_t> cornerIndices(std::int64_t size, std::int64_t radius)
{
    std::vector<std::int64_t> indices;
    for (std::int64_t i = 0; i < size; ++i) {
        if (i == std::min(radius, size) && size - radius > i)
            i = size - radius;
        indices.push_back(i);
    }
    return indices;
}

}  // namespace

std::int64_t cornerRadius(std::int64_t posterWidth)
{
    return std::max<std::int64_t>(1, static_cast<std::int64_t>(std::nearbyint(2.0 * static_cast<double>(posterWidth) / 2400.0)));
}

PillowImage cornerMask(std::int64_t width, std::int64_t height, std::int64_t radius)
{
    PillowImage mask(width, height, 1,
                     std::vector<std::uint8_t>(static_cast<std::size_t>(std::max<std::int64_t>(width * height, 0)), 255));
    auto pixels = mask.mutablePixels();
    const double limit = static_cast<double>(radius) * static_cast<double>(radius);
    const auto columns = cornerIndices(width, radius);
    for (const auto y : cornerIndices(height, radius)) {
        const auto dy = cornerDistance(y, height, radius);
        if (!dy)
            continue;
        for (const auto x : columns)
            if (const auto dx = cornerDistance(x, width, radius); dx && *dx * *dx + *dy * *dy > limit)
                pixels[static_cast<std::size_t>(y * width + x)] = 0;
    }
    return mask;
}

PillowImage clip(const PillowImage& alpha, const PillowImage& mask, std::int64_t x, std::int64_t y)
{
    PillowImage result = alpha;
    std::span<std::uint8_t> written;  // empty until the first change copies the pixels
    const auto source = alpha.pixels();
    const auto coverage = mask.pixels();
    for (std::int64_t row = 0; row < alpha.height(); ++row) {
        const std::int64_t my = y + row;
        for (std::int64_t col = 0; col < alpha.width(); ++col) {
            const auto at = static_cast<std::size_t>(row * alpha.width() + col);
            const std::uint32_t a = source[at];
            if (a == 0)
                continue;
            const std::int64_t mx = x + col;
            const bool inside = mx >= 0 && my >= 0 && mx < mask.width() && my < mask.height();
            const std::uint32_t m = inside ? coverage[static_cast<std::size_t>(my * mask.width() + mx)] : 0;
            if (m == 255)
                continue;
            if (written.empty())
                written = result.mutablePixels();
            written[at] = static_cast<std::uint8_t>(a * m / 255);
        }
    }
    return result;
}

void blendCoverage(PillowImage& canvas, const PillowImage& coverage, std::int64_t x, std::int64_t y,
                   std::array<std::uint8_t, 3> colour)
{
    const std::int64_t left = std::max<std::int64_t>(0, -x), right = std::min(coverage.width(), canvas.width() - x);
    const std::int64_t top = std::max<std::int64_t>(0, -y), bottom = std::min(coverage.height(), canvas.height() - y);
    if (left >= right || top >= bottom)
        return;
    auto pixels = canvas.mutablePixels();
    const auto values = coverage.pixels();
    const auto blendRows = [&](std::int64_t first, std::int64_t last) {
        for (std::int64_t row = first; row < last; ++row) {
            const std::uint8_t* a = values.data() + row * coverage.width() + left;
            std::uint8_t* out = pixels.data() + ((y + row) * canvas.width() + x + left) * 3;
            for (std::int64_t col = 0; col < right - left; ++col)
                if (a[col] != 0)
                    for (int band = 0; band < 3; ++band)
                        out[col * 3 + band] = blend(out[col * 3 + band], colour[static_cast<std::size_t>(band)], a[col]);
        }
    };
    // A poster-sized coverage (the occasion's shape at print size) is blended on every core.
    if ((right - left) * (bottom - top) < (std::int64_t{1} << 20)) {
        blendRows(top, bottom);
        return;
    }
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(top, bottom, 32),
                      [&](const tbb::blocked_range<std::int64_t>& rows) { blendRows(rows.begin(), rows.end()); });
}

void layTile(PillowImage& canvas, const PillowImage& tile, const PillowImage& alpha, std::int64_t x, std::int64_t y)
{
    if (tile.bands() == 1) {
        layTile(canvas, tile.rgb(), alpha, x, y);
        return;
    }
    if (tile.bands() != 3)
        throw std::invalid_argument("a tile has one or three bands");
    const std::int64_t width = std::min(tile.width(), alpha.width());
    const std::int64_t height = std::min(tile.height(), alpha.height());
    const std::int64_t left = std::max<std::int64_t>(0, -x), right = std::min(width, canvas.width() - x);
    const std::int64_t top = std::max<std::int64_t>(0, -y), bottom = std::min(height, canvas.height() - y);
    if (left >= right || top >= bottom)
        return;
    auto pixels = canvas.mutablePixels();
    const auto source = tile.pixels();
    const auto alphas = alpha.pixels();
    for (std::int64_t row = top; row < bottom; ++row) {
        const std::uint8_t* a = alphas.data() + row * alpha.width() + left;
        const std::uint8_t* in = source.data() + (row * tile.width() + left) * 3;
        std::uint8_t* out = pixels.data() + ((y + row) * canvas.width() + x + left) * 3;
        for (std::int64_t col = 0; col < right - left; ++col) {
            if (a[col] == 255)
                std::copy_n(in + col * 3, 3, out + col * 3);
            else if (a[col] != 0)
                for (int band = 0; band < 3; ++band)
                    out[col * 3 + band] = blend(out[col * 3 + band], in[col * 3 + band], a[col]);
        }
    }
}

void layTileRows(std::span<std::uint8_t> pixels, std::int64_t canvasWidth, std::int64_t canvasHeight,
                 const PillowImage& tile, const PillowImage& alpha, const PillowImage* mask, std::int64_t x,
                 std::int64_t y, std::int64_t top, std::int64_t bottom)
{
    if (tile.bands() != 1 && tile.bands() != 3)
        throw std::invalid_argument("a tile has one or three bands");
    const std::int64_t bands = tile.bands();
    const std::int64_t width = std::min(tile.width(), alpha.width());
    const std::int64_t height = std::min(tile.height(), alpha.height());
    const std::int64_t left = std::max<std::int64_t>(0, -x), right = std::min(width, canvasWidth - x);
    const std::int64_t first = std::max({std::int64_t{0}, -y, top - y});
    const std::int64_t last = std::min({height, canvasHeight - y, bottom - y});
    if (left >= right || first >= last)
        return;
    const auto source = tile.pixels();
    const auto alphas = alpha.pixels();
    const auto coverage = mask != nullptr ? mask->pixels() : std::span<const std::uint8_t>{};
    for (std::int64_t row = first; row < last; ++row) {
        const std::uint8_t* a = alphas.data() + row * alpha.width();
        const std::uint8_t* in = source.data() + row * tile.width() * bands;
        std::uint8_t* out = pixels.data() + ((y + row) * canvasWidth + x) * 3;
        const std::int64_t my = y + row;
        const bool maskRow = mask != nullptr && my < mask->height();
        const std::uint8_t* m = maskRow ? coverage.data() + my * mask->width() : nullptr;
        for (std::int64_t col = left; col < right; ++col) {
            std::uint32_t alphaValue = a[col];
            if (mask != nullptr && alphaValue != 0) {
                // As clip: outside the mask counts as no coverage; full coverage keeps the alpha.
                const std::int64_t mx = x + col;
                const std::uint32_t cover = m != nullptr && mx < mask->width() ? m[mx] : 0;
                if (cover != 255)
                    alphaValue = alphaValue * cover / 255;
            }
            if (alphaValue == 0)
                continue;
            const std::uint8_t* p = in + col * bands;
            const std::uint8_t pixel[3] = {p[0], p[bands == 3 ? 1 : 0], p[bands == 3 ? 2 : 0]};
            std::uint8_t* o = out + col * 3;
            if (alphaValue == 255)
                std::copy_n(pixel, 3, o);
            else
                for (int band = 0; band < 3; ++band)
                    o[band] = blend(o[band], pixel[band], alphaValue);
        }
    }
}

}  // namespace rirazovar::Renderer
