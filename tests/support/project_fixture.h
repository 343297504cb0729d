#pragma once
// A small synthetic project for the tests of renders and studio actions: a manifest of photos
// "photo-00", "photo-01" … with dates, scores and a few favourites, settings, and a preview tile and a
// print tile for each photo. Every photo is a plain colour of its own hue with a dark disc in the
// middle, so a person looking at a poster sees that the tiles differ and where each sits.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"
#include "tests/support/project_folder.h"

namespace rirazovar::testing {

class ProjectFixture : public TemporaryProject {
public:
    struct Setup {
        std::int64_t photos = 24;
        std::string occasion = "40";
        std::string displayName = "Anna";
        std::string caption = "Forty years of sunshine";
        std::string footer = "1985 - 2025";
        std::int64_t tileSide = 64;        // data/tiles
        std::int64_t printTileSide = 160;  // data/print_tiles
    };

    ProjectFixture() : ProjectFixture(Setup{}) {}
    explicit ProjectFixture(const Setup& setup);

    // The manifest as written to data/manifest.json.
    [[nodiscard]] const JSON& manifest() const { return manifest_; }
    [[nodiscard]] std::vector<std::string> photoIDs() const;
    // The photo record with the id (a copy); throws std::out_of_range for an unknown id.
    [[nodiscard]] JSON photo(const std::string& id) const;
    // Replaces a photo record's member in the manifest and rewrites data/manifest.json.
    void setPhotoMember(const std::string& id, const std::string& key, JSON value);
    // Writes data/removed.json with one removal record per id.
    void removePhotos(const std::vector<std::string>& ids) const;
    // Writes data/project.json.
    void writeSettings(const JSON& settings) const;

    // The colour of a photo's tile: its own hue.
    [[nodiscard]] static PillowImage tileImage(std::int64_t index, std::int64_t side);

private:
    void writeManifest() const;
    JSON manifest_;
};

}  // namespace rirazovar::testing
