#include "engine/selection/feature_print.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <numbers>
#include <span>

#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/imaging/image_files.h"

namespace rirazovar::FeaturePrint {
namespace {

// The working grid: every image is averaged down (or sampled up) to grid × grid colours first, so the
// cost of everything after does not depend on the preview's size.
constexpr std::int64_t grid = 64;
constexpr std::int64_t cells = 8;                // colour and detail layouts: cells × cells
constexpr std::int64_t cellSize = grid / cells;  // grid points per layout cell side
constexpr std::int64_t gradientCells = 4;        // orientation histograms: gradientCells²
constexpr std::int64_t orientations = 12;        // bins over 0…π
constexpr std::int64_t lightnessBins = 3;
constexpr std::int64_t chromaBins = 8;
constexpr float chromaRange = 48.0F;  // a and b beyond ±48 fall into the outer bins
constexpr std::size_t blockLength = 192;
// Each of the four blocks is a unit vector weighted alike, so a whole print has length 0.85 and two
// prints lie between 0 and 1.7 apart. The length sets the scale against the fixed threshold of 0.65:
// on real photographs, crops, shifts, exposure and JPEG changes stay below 0.51 and different
// photographs lie beyond 0.89, so the threshold sits about evenly between them in ratio.
constexpr float printLength = 0.85F;
constexpr float blockWeight = printLength / 2;

static_assert(cells * cells * 3 == blockLength);
static_assert(lightnessBins * chromaBins * chromaBins == blockLength);
static_assert(gradientCells * gradientCells * orientations == static_cast<std::int64_t>(blockLength));
static_assert(4 * blockLength == length);

struct Lab {
    float l, a, b;
};

// For each output index along one axis, the half-open range of source indices it averages: a box
// when the source is larger, the nearest source index when it is smaller.
struct Span {
    std::int64_t begin, end;
};

std::array<Span, grid> spans(std::int64_t size)
{
    std::array<Span, grid> result{};
    for (std::int64_t i = 0; i < grid; ++i) {
        const std::int64_t begin = i * size / grid;
        const std::int64_t end = std::max(begin + 1, (i + 1) * size / grid);
        result[static_cast<std::size_t>(i)] = {begin, end};
    }
    return result;
}

// Average colour of each grid point, as 0…255 sRGB values, rows of grid points in order.
std::vector<std::array<float, 3>> averagedGrid(const PillowImage& image)
{
    const std::int64_t width = image.width();
    const std::int64_t height = image.height();
    const std::int64_t bands = image.bands();
    const auto columns = spans(width);
    const auto rows = spans(height);
    const auto pixels = image.pixels();

    // First each source row is reduced to grid columns, then the rows of each grid row are added.
    std::vector<std::uint32_t> rowSums(static_cast<std::size_t>(height * grid * 3));
    for (std::int64_t y = 0; y < height; ++y) {
        const std::uint8_t* row = pixels.data() + y * width * bands;
        std::uint32_t* out = rowSums.data() + y * grid * 3;
        for (std::int64_t i = 0; i < grid; ++i) {
            std::uint32_t sums[3] = {0, 0, 0};
            const auto span = columns[static_cast<std::size_t>(i)];
            if (bands == 1) {
                for (std::int64_t x = span.begin; x < span.end; ++x)
                    sums[0] += row[x];
                sums[1] = sums[2] = sums[0];
            } else {
                for (std::int64_t x = span.begin; x < span.end; ++x) {
                    sums[0] += row[x * 3];
                    sums[1] += row[x * 3 + 1];
                    sums[2] += row[x * 3 + 2];
                }
            }
            std::copy(sums, sums + 3, out + i * 3);
        }
    }
    std::vector<std::array<float, 3>> result(static_cast<std::size_t>(grid * grid));
    for (std::int64_t j = 0; j < grid; ++j) {
        const auto span = rows[static_cast<std::size_t>(j)];
        for (std::int64_t i = 0; i < grid; ++i) {
            std::uint64_t sums[3] = {0, 0, 0};
            for (std::int64_t y = span.begin; y < span.end; ++y)
                for (int c = 0; c < 3; ++c)
                    sums[c] += rowSums[static_cast<std::size_t>((y * grid + i) * 3 + c)];
            const auto column = columns[static_cast<std::size_t>(i)];
            const double count = static_cast<double>((span.end - span.begin) * (column.end - column.begin));
            auto& point = result[static_cast<std::size_t>(j * grid + i)];
            for (int c = 0; c < 3; ++c)
                point[static_cast<std::size_t>(c)] = static_cast<float>(static_cast<double>(sums[c]) / count);
        }
    }
    return result;
}

float linearised(float value)
{
    const float v = value / 255.0F;
    return v <= 0.04045F ? v / 12.92F : std::pow((v + 0.055F) / 1.055F, 2.4F);
}

float labCurve(float t)
{
    constexpr float epsilon = 216.0F / 24389.0F;
    constexpr float kappa = 24389.0F / 27.0F;
    return t > epsilon ? std::cbrt(t) : (kappa * t + 16.0F) / 116.0F;
}

// CIELAB under D65: distances in it follow perceived colour differences far better than in sRGB.
Lab lab(const std::array<float, 3>& rgb)
{
    const float r = linearised(rgb[0]);
    const float g = linearised(rgb[1]);
    const float b = linearised(rgb[2]);
    const float x = (0.4124564F * r + 0.3575761F * g + 0.1804375F * b) / 0.95047F;
    const float y = 0.2126729F * r + 0.7151522F * g + 0.0721750F * b;
    const float z = (0.0193339F * r + 0.1191920F * g + 0.9503041F * b) / 1.08883F;
    const float fx = labCurve(x);
    const float fy = labCurve(y);
    const float fz = labCurve(z);
    return {116.0F * fy - 16.0F, 500.0F * (fx - fy), 200.0F * (fy - fz)};
}

// Scales values to unit length; a block with (almost) nothing in it stays (almost) zero instead of
// blowing noise up to full weight.
void normalise(std::span<float> values, float floor)
{
    double squares = 0;
    for (const float v : values)
        squares += static_cast<double>(v) * v;
    const float scale = 1.0F / std::max(static_cast<float>(std::sqrt(squares)), floor);
    for (float& v : values)
        v *= scale;
}

void centre(std::span<float> values)
{
    double sum = 0;
    for (const float v : values)
        sum += v;
    const auto mean = static_cast<float>(sum / static_cast<double>(values.size()));
    for (float& v : values)
        v -= mean;
}

// Adds weight to a histogram of bins over 0…bins−1, split linearly between the two nearest bin
// centres; position is in bin units, clamped at the ends (or wrapped round when circular).
template <typename Add>
void softBin(float position, std::int64_t bins, bool circular, Add&& add)
{
    const float shifted = position - 0.5F;
    const auto lower = static_cast<std::int64_t>(std::floor(shifted));
    const float upperShare = shifted - static_cast<float>(lower);
    auto place = [&](std::int64_t bin, float share) {
        if (circular)
            bin = (bin % bins + bins) % bins;
        else
            bin = std::clamp<std::int64_t>(bin, 0, bins - 1);
        add(bin, share);
    };
    place(lower, 1.0F - upperShare);
    place(lower + 1, upperShare);
}

// Colour layout: the mean colour of each layout cell, lightness measured from the image's mean so a
// brighter exposure of the same scene keeps its layout.
void colourLayout(const std::vector<Lab>& points, std::span<float> block)
{
    float meanLightness = 0;
    for (const Lab& p : points)
        meanLightness += p.l;
    meanLightness /= static_cast<float>(points.size());
    std::fill(block.begin(), block.end(), 0.0F);
    for (std::int64_t y = 0; y < grid; ++y)
        for (std::int64_t x = 0; x < grid; ++x) {
            const Lab& p = points[static_cast<std::size_t>(y * grid + x)];
            float* cell = &block[static_cast<std::size_t>(((y / cellSize) * cells + x / cellSize) * 3)];
            cell[0] += p.l - meanLightness;
            cell[1] += p.a;
            cell[2] += p.b;
        }
    normalise(block, 1.0F);
}

// Colour distribution: a soft histogram over lightness × a × b; square roots temper dominant colours.
void colourHistogram(const std::vector<Lab>& points, std::span<float> block)
{
    std::fill(block.begin(), block.end(), 0.0F);
    const float share = 1.0F / static_cast<float>(points.size());
    for (const Lab& p : points) {
        const float lPosition = p.l / 100.0F * lightnessBins;
        const float aPosition = (p.a + chromaRange) / (2 * chromaRange) * chromaBins;
        const float bPosition = (p.b + chromaRange) / (2 * chromaRange) * chromaBins;
        softBin(lPosition, lightnessBins, false, [&](std::int64_t l, float wl) {
            softBin(aPosition, chromaBins, false, [&](std::int64_t a, float wa) {
                softBin(bPosition, chromaBins, false, [&](std::int64_t b, float wb) {
                    block[static_cast<std::size_t>((l * chromaBins + a) * chromaBins + b)] += share * wl * wa * wb;
                });
            });
        });
    }
    for (float& v : block)
        v = std::sqrt(v);
    centre(block);
    normalise(block, 1e-6F);
}

// Edge orientations: histograms of lightness gradients over a coarse grid, each gradient shared
// between the neighbouring cells and orientations so small shifts change the histograms little.
void orientationHistograms(const std::vector<float>& lightness, std::span<float> block)
{
    std::fill(block.begin(), block.end(), 0.0F);
    constexpr float cellsPerPoint = static_cast<float>(gradientCells) / grid;
    for (std::int64_t y = 0; y < grid; ++y)
        for (std::int64_t x = 0; x < grid; ++x) {
            auto at = [&](std::int64_t px, std::int64_t py) {
                px = std::clamp<std::int64_t>(px, 0, grid - 1);
                py = std::clamp<std::int64_t>(py, 0, grid - 1);
                return lightness[static_cast<std::size_t>(py * grid + px)];
            };
            const float gx = at(x + 1, y) - at(x - 1, y);
            const float gy = at(x, y + 1) - at(x, y - 1);
            const float magnitude = std::sqrt(gx * gx + gy * gy);
            if (magnitude == 0.0F)
                continue;
            float angle = std::atan2(gy, gx);
            if (angle < 0)
                angle += std::numbers::pi_v<float>;
            const float orientation = angle / std::numbers::pi_v<float> * orientations;
            const float cx = (static_cast<float>(x) + 0.5F) * cellsPerPoint;
            const float cy = (static_cast<float>(y) + 0.5F) * cellsPerPoint;
            softBin(cy, gradientCells, false, [&](std::int64_t row, float wy) {
                softBin(cx, gradientCells, false, [&](std::int64_t column, float wx) {
                    softBin(orientation, orientations, true, [&](std::int64_t bin, float wo) {
                        block[static_cast<std::size_t>((row * gradientCells + column) * orientations + bin)] +=
                            magnitude * wy * wx * wo;
                    });
                });
            });
        }
    for (float& v : block)
        v = std::sqrt(v);
    centre(block);
    normalise(block, 1e-3F);
}

// Local detail: per layout cell, the mean lightness gradient, the mean colour gradient and the spread
// of lightness; each of the three maps counts equally.
void detailLayout(const std::vector<Lab>& points, std::span<float> block)
{
    std::fill(block.begin(), block.end(), 0.0F);
    constexpr std::int64_t cellCount = cells * cells;
    std::array<float, cellCount> lightnessSum{};
    std::array<float, cellCount> lightnessSquares{};
    auto point = [&](std::int64_t x, std::int64_t y) -> const Lab& {
        return points[static_cast<std::size_t>(std::min(y, grid - 1) * grid + std::min(x, grid - 1))];
    };
    for (std::int64_t y = 0; y < grid; ++y)
        for (std::int64_t x = 0; x < grid; ++x) {
            const Lab& p = point(x, y);
            const Lab& right = point(x + 1, y);
            const Lab& below = point(x, y + 1);
            const auto cell = static_cast<std::size_t>((y / cellSize) * cells + x / cellSize);
            const float dl = std::hypot(right.l - p.l, below.l - p.l);
            const float dc = std::sqrt((right.a - p.a) * (right.a - p.a) + (right.b - p.b) * (right.b - p.b) +
                                       (below.a - p.a) * (below.a - p.a) + (below.b - p.b) * (below.b - p.b));
            block[cell] += dl;
            block[cellCount + cell] += dc;
            lightnessSum[cell] += p.l;
            lightnessSquares[cell] += p.l * p.l;
        }
    constexpr auto pointsPerCell = static_cast<float>(cellSize * cellSize);
    for (std::size_t cell = 0; cell < cellCount; ++cell) {
        const float mean = lightnessSum[cell] / pointsPerCell;
        block[2 * cellCount + cell] = std::sqrt(std::max(0.0F, lightnessSquares[cell] / pointsPerCell - mean * mean));
    }
    for (std::size_t part = 0; part < 3; ++part) {
        const auto map = block.subspan(part * cellCount, cellCount);
        centre(map);
        normalise(map, 1e-3F);
    }
    normalise(block, 1e-3F);
}

}  // namespace

std::vector<float> compute(const PillowImage& image)
{
    if (image.width() <= 0 || image.height() <= 0)
        throw EngineError(localized("No image features available"));
    const PillowImage source = image.bands() == 1 || image.bands() == 3 ? image : image.rgb();
    const auto colours = averagedGrid(source);
    std::vector<Lab> points(colours.size());
    std::vector<float> lightness(colours.size());
    for (std::size_t i = 0; i < colours.size(); ++i) {
        points[i] = lab(colours[i]);
        lightness[i] = points[i].l;
    }

    std::vector<float> print(length);
    const std::span<float> all(print);
    colourLayout(points, all.subspan(0, blockLength));
    colourHistogram(points, all.subspan(blockLength, blockLength));
    orientationHistograms(lightness, all.subspan(2 * blockLength, blockLength));
    detailLayout(points, all.subspan(3 * blockLength, blockLength));
    for (float& v : print)
        v *= blockWeight;
    return print;
}

std::vector<float> ofFile(const std::filesystem::path& path) { return compute(ImageFiles::openPhoto(path)); }

}  // namespace rirazovar::FeaturePrint
