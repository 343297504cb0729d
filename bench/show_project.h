#pragma once
// A project of 1000 photos placed once each, with their places in a synthetic Photos library and a
// gazetteer, thumbnails and previews as the import makes them: the show's benchmarks build their show
// from it. Made once per program.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/image_files.h"
#include "engine/shows/show_manifest.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/place_fixtures.h"
#include "tests/support/project_folder.h"

namespace rirazovar::bench {

namespace fs = std::filesystem;
using testing::PhotosLibraryFixture;

constexpr int photoCount = 1000;

struct Project {
    testing::TemporaryProject project;
    fs::path data = project.root() / "data";
    fs::path library;
    JSON manifest;
    JSON layout;

    Project()
    {
        const std::vector<testing::Town> towns = testing::writeGeneratedTowns(data, 20000, 3);
        PhotosLibraryFixture fixture;
        fixture.files = false;
        for (int index = 0; index < photoCount; ++index) {
            const testing::Town& town = towns[static_cast<std::size_t>(index) * 19];
            fixture.add(testing::placedPhoto(town.latitude + 0.01, town.longitude, {{}, town.name, "Country " + town.code, town.code}));
        }
        library = fixture.write(project.outside());

        // Thumbnails and previews as the import makes them (220 and 1400 on the long side).
        for (const char* folder : {"thumbs", "previews"})
            fs::create_directories(data / folder);
        JSON::Array photos;
        JSON::Array tiles;
        for (int index = 1; index <= photoCount; ++index) {
            const std::string id = PhotosLibraryFixture::assetUUID(index);
            ImageFiles::save(testing::sceneImage(index, 220, 147), data / "thumbs" / (id + ".jpg"), 85);
            ImageFiles::save(testing::sceneImage(index, 1400, 933), data / "previews" / (id + ".jpg"), 90);
            photos.push_back(JSON::object({{"id", id}, {"date", "2021-01-01T12:00:00"}, {"sha256", std::to_string(index)},
                                           {"preview_width", 1400}, {"preview_height", 933}}));
            tiles.push_back(JSON::object({{"x", (index % 40) * 60}, {"y", (index / 40) * 60}, {"w", 58}, {"h", 58}, {"id", id}}));
        }
        manifest = JSON::object({{"photos", JSON(std::move(photos))}});
        layout = JSON::object({{"id", "run-1"}, {"tiles", JSON(std::move(tiles))}, {"title", "Anna"}});
    }

    [[nodiscard]] JSON show() const { return ShowData::manifest(manifest, layout, project.store(), library, std::nullopt); }
    // The manifest and the layout where a show server reads them: data/manifest.json, output/current.json.
    void writeDocuments() const
    {
        manifest.writePythonFile(data / "manifest.json");
        layout.writePythonFile(project.root() / "output/current.json");
    }
};

inline Project& project()
{
    static Project made;
    return made;
}

}  // namespace rirazovar::bench
