#pragma once
// Print tiles as a user's print meets them: camera-sized photos (12 megapixels, 4000 × 3000) made
// from the real photographs of scikit-image with a camera's fine grain, cut to the square around the
// middle as the print preparation cuts a photo without faces, and saved as JPEG of the preparation's
// quality 98. Decoding such a tile costs what a real one costs: nine megapixels of detail.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include <tbb/parallel_for.h>

#include "bench/bench_photos.h"
#include "bench/poster_print.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/selection/photo_metrics.h"

namespace rirazovar::bench {

inline constexpr std::int64_t cameraWidth = 4000, cameraHeight = 3000;
inline constexpr int printTileQuality = 98;

// Photo `index`: a 4 : 3 part of sample photograph index mod 8, placed by the index, enlarged to the
// camera's size and given a grain of a few levels, as a sensor's noise and fine texture give.
inline PillowImage cameraPhoto(int index)
{
    const PillowImage& sample = samplePhotographs()[static_cast<std::size_t>(index) % 8];
    const std::int64_t side = sample.width(), width = side * (70 + index * 7 % 30) / 100, height = width * 3 / 4;
    const std::int64_t left = (side - width) * (index * 13 % 17) / 16, top = (side - height) * (index * 5 % 11) / 10;
    PillowImage photo = sample.crop({left, top, left + width, top + height})
                            .resize(cameraWidth, cameraHeight, PillowImage::Filter::bicubic);
    auto pixels = photo.mutablePixels();
    tbb::parallel_for(std::int64_t{0}, cameraHeight, [&](std::int64_t y) {
        std::uint32_t seed = static_cast<std::uint32_t>(index * 7919 + y) * 2654435761u + 1;
        for (std::int64_t x = 0; x < cameraWidth * 3; ++x) {
            seed = seed * 1664525u + 1013904223u;
            // Two small uniform steps make a grain of −4 … +4, most often near 0.
            const int grain = static_cast<int>((seed >> 29) & 7) + static_cast<int>((seed >> 26) & 7) / 2 - 7;
            auto& sample = pixels[static_cast<std::size_t>(y * cameraWidth * 3 + x)];
            sample = static_cast<std::uint8_t>(std::clamp(static_cast<int>(sample) + grain, 0, 255));
        }
    });
    return photo;
}

// The print preparation's cut of a photo without faces: the square in its middle, at full resolution.
inline PillowImage printCut(const PillowImage& photo)
{
    return photo.crop(PhotoMath::faceCropBox(photo.width(), photo.height(), {}));
}

// Saves print tiles for photos 0 to count − 1 into the folder: `distinct` different cuts, each saved
// once and linked under the names of the photos after it (every distinct-th photo shares a file), so
// that the project holds a print tile per photo without hours of encoding.
inline void writePrintTiles(const std::filesystem::path& folder, int count, int distinct)
{
    std::filesystem::create_directories(folder);
    tbb::parallel_for(0, distinct, [&](int index) {
        ImageFiles::save(printCut(cameraPhoto(index)), folder / photoFileName(index), printTileQuality);
    });
    for (int index = distinct; index < count; ++index)
        std::filesystem::create_hard_link(folder / photoFileName(index % distinct), folder / photoFileName(index));
}

}  // namespace rirazovar::bench
