#pragma once
// The 300 ppi print of an A2 portrait poster (4961 × 7016) made of real photographs, for the
// benchmarks of the printer PDF: photo tiles of 380 px with 24 px gaps on an ivory ground. And the
// press profile's converter of this build's assets.
#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <vector>

#include "engine/core/file_contents.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/print/cmyk_converter.h"

namespace rirazovar::bench {

inline constexpr std::int64_t posterWidth = 4961, posterHeight = 7016;

// Built once on first use.
inline const PillowImage& posterPrint()
{
    static const PillowImage image = [] {
        // Real photographs shipped with scikit-image (Debian's python3-skimage, installed by scripts/setup).
        const std::filesystem::path samples = "/usr/lib/python3/dist-packages/skimage/data";
        const char* const photographs[] = {
            "astronaut.png",         "coffee.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png",
            "hubble_deep_field.jpg", "retina.jpg", "ihc.png"};
        constexpr std::int64_t tile = 380, pitch = 404, width = posterWidth, height = posterHeight;
        std::vector<PillowImage> tiles;
        for (const char* name : photographs) {
            const PillowImage photo = ImageFiles::openPhoto(samples / name);
            const std::int64_t side = std::min(photo.width(), photo.height());
            const std::int64_t left = (photo.width() - side) / 2, top = (photo.height() - side) / 2;
            tiles.push_back(
                photo.crop({left, top, left + side, top + side}).resize(tile, tile, PillowImage::Filter::bicubic));
        }
        std::vector<std::uint8_t> rgb(static_cast<std::size_t>(width * height * 3));
        for (std::int64_t y = 0; y < height; ++y)
            for (std::int64_t x = 0; x < width; ++x) {
                std::uint8_t* q = &rgb[static_cast<std::size_t>((y * width + x) * 3)];
                if (x % pitch < tile && y % pitch < tile) {
                    const auto& source = tiles[static_cast<std::size_t>((x / pitch * 5 + y / pitch * 3) % 8)];
                    const auto* p = &source.pixels()[static_cast<std::size_t>(((y % pitch) * tile + x % pitch) * 3)];
                    std::copy(p, p + 3, q);
                } else {
                    q[0] = 246, q[1] = 242, q[2] = 233;
                }
            }
        return PillowImage(width, height, 3, std::move(rgb));
    }();
    return image;
}

inline std::filesystem::path pressProfilePath()
{
    return std::filesystem::path(RIRAZOVAR_ASSETS_DIR) / "color" / "ISOcoated_v2_eci.icc";
}

inline const CMYKConverter& pressConverter()
{
    static const CMYKConverter instance(fileContents(pressProfilePath()),
                                        fileContents(CMYKConverter::tableURL(pressProfilePath())));
    return instance;
}

}  // namespace rirazovar::bench
