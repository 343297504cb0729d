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

// Real photographs shipped with scikit-image (Debian's python3-skimage, installed by scripts/setup),
// each cropped to its central square; read once.
inline const std::vector<PillowImage>& samplePhotographs()
{
    static const std::vector<PillowImage> squares = [] {
        const std::filesystem::path samples = "/usr/lib/python3/dist-packages/skimage/data";
        const char* const photographs[] = {
            "astronaut.png",         "coffee.png", "chelsea.png", "rocket.jpg", "motorcycle_left.png",
            "hubble_deep_field.jpg", "retina.jpg", "ihc.png"};
        std::vector<PillowImage> made;
        for (const char* name : photographs) {
            const PillowImage photo = ImageFiles::openPhoto(samples / name);
            const std::int64_t side = std::min(photo.width(), photo.height());
            const std::int64_t left = (photo.width() - side) / 2, top = (photo.height() - side) / 2;
            made.push_back(photo.crop({left, top, left + side, top + side}));
        }
        return made;
    }();
    return squares;
}

// The tile of a photo cut from the real photographs: photo `index` shows a square of sample
// index mod 8, its size and place shifted by the index, so that no two tiles are the same.
inline PillowImage photographTile(int index, std::int64_t side)
{
    const PillowImage& photo = samplePhotographs()[static_cast<std::size_t>(index) % 8];
    const std::int64_t full = photo.width(), crop = full * (60 + index * 7 % 40) / 100;
    const std::int64_t left = (full - crop) * (index * 13 % 17) / 16, top = (full - crop) * (index * 5 % 11) / 10;
    return photo.crop({left, top, left + crop, top + crop}).resize(side, side, PillowImage::Filter::bicubic);
}

// Built once on first use.
inline const PillowImage& posterPrint()
{
    static const PillowImage image = [] {
        constexpr std::int64_t tile = 380, pitch = 404, width = posterWidth, height = posterHeight;
        std::vector<PillowImage> tiles;
        for (const PillowImage& photo : samplePhotographs())
            tiles.push_back(photo.resize(tile, tile, PillowImage::Filter::bicubic));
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
