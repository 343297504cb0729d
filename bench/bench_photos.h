#pragma once
// The made-up photos of the benchmarks' projects: a tile image per photo, its file in a project's tiles
// folder and the photos' manifest records, all the same for the same index in every benchmark.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <tbb/parallel_for.h>
#include <unistd.h>

#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"

namespace rirazovar::bench {

// A tile: a diagonal blend between two colours of the photo's own, with fine noise like a real photo.
inline PillowImage photoTile(int index, std::int64_t side)
{
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side * 3));
    std::uint32_t seed = static_cast<std::uint32_t>(index) * 2246822519u + 7;
    const int r = index * 37 % 256, g = index * 71 % 256, b = index * 113 % 256;
    for (std::int64_t y = 0; y < side; ++y)
        for (std::int64_t x = 0; x < side; ++x) {
            seed = seed * 1664525u + 1013904223u;
            const auto t = static_cast<int>((x + y) * 128 / (2 * side));
            const auto noise = static_cast<int>(seed >> 29);
            auto* p = &pixels[static_cast<std::size_t>((y * side + x) * 3)];
            p[0] = static_cast<std::uint8_t>((r + t + noise) & 255);
            p[1] = static_cast<std::uint8_t>((g + 2 * t + noise) & 255);
            p[2] = static_cast<std::uint8_t>((b + 255 - t + noise) & 255);
        }
    return PillowImage(side, side, 3, std::move(pixels));
}

// The tile file of a photo in a project's data folder.
inline std::string photoFileName(int index) { return "photo-" + std::to_string(index) + ".jpg"; }

// Makes the tile of a photo at a side length.
using TileMaker = std::function<PillowImage(int index, std::int64_t side)>;

// Saves the tiles of photos 0 to count − 1 into the folder as JPEG of the quality, on every core.
inline void writePhotoTiles(const std::filesystem::path& folder, int count, std::int64_t side, int quality,
                            const TileMaker& tile = photoTile)
{
    tbb::parallel_for(0, count, [&](int index) {
        ImageFiles::save(tile(index, side), folder / photoFileName(index), quality);
    });
}

// Saves, for photos 0 to count − 1, the tile of a side into the project's data/tiles and its
// thumbnail into data/thumbs, as the import writes them: the thumbnail reduced from the tile to fit
// 220 × 220, at quality 85.
inline void writeImportedTiles(const std::filesystem::path& data, int count, std::int64_t side, int quality)
{
    std::filesystem::create_directories(data / "thumbs");
    tbb::parallel_for(0, count, [&](int index) {
        const PillowImage tile = photoTile(index, side);
        ImageFiles::save(tile, data / "tiles" / photoFileName(index), quality);
        ImageFiles::save(tile.thumbnail(220, 220), data / "thumbs" / photoFileName(index), 85);
    });
}

// The manifest of Anna's photos 0 to count − 1: a date from 1980 on, a score and every fourth a
// favourite; with colour, each photo's colour too.
inline JSON photoManifest(int count, bool withColour)
{
    JSON::Array photos;
    for (int index = 0; index < count; ++index) {
        JSON photo = JSON::object({{"id", "photo-" + std::to_string(index)},
                                   {"date", std::to_string(1980 + index % 45) + "-06-01T10:00:00"},
                                   {"score", JSON::fromDouble(static_cast<double>(index % 10) / 10.0)},
                                   {"favorite", index % 4 == 0}});
        if (withColour)
            photo.set("color", JSON::array({index * 37 % 256, index * 71 % 256, index * 113 % 256}));
        photos.push_back(std::move(photo));
    }
    return JSON::object({{"person", "Anna"}, {"photos", JSON(std::move(photos))}});
}

// A project folder of this process in the temporary folder, with its data/tiles folder.
inline std::filesystem::path projectFolder(const std::string& benchmark)
{
    const auto root = std::filesystem::temp_directory_path() / ("rirazovar-" + benchmark + "-" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "data" / "tiles");
    return root;
}

// A project of Anna's photos 0 to count − 1 in the temporary folder, as the print renders of the
// benchmarks take it: the manifest, and each photo's tile for previews (300 px) and print tile
// (1500 px) as JPEG of quality 90, made by `tile`. Made whole on construction, removed with the value.
struct RenderProject {
    std::filesystem::path root;
    JSON manifest;

    RenderProject(const std::string& benchmark, int count, const TileMaker& tile = photoTile)
        : root(projectFolder(benchmark)), manifest(photoManifest(count, false))
    {
        std::filesystem::create_directories(root / "data" / "print_tiles");
        writePhotoTiles(root / "data" / "tiles", count, 300, 90, tile);
        writePhotoTiles(root / "data" / "print_tiles", count, 1500, 90, tile);
    }
    ~RenderProject() { std::filesystem::remove_all(root); }
    RenderProject(const RenderProject&) = delete;
    RenderProject& operator=(const RenderProject&) = delete;
};

}  // namespace rirazovar::bench
