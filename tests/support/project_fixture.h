#pragma once
// A small synthetic project for the tests of renders, studio actions and shows: a manifest of photos
// "photo-00", "photo-01" … with dates, scores and a few favourites, settings, and a preview tile and a
// print tile for each photo; on request also what a show draws from (Setup::showFiles). Every photo is
// a plain colour of its own hue with a dark disc in the middle, so a person looking at a poster sees
// that the tiles differ and where each sits.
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
        // What a show draws from, besides the above:
        // - every photo a thumbnail (data/thumbs, 220 × 147) and, but for the last photo, a preview
        //   (data/previews, 360 × 240, its size in "preview_width" and "preview_height");
        // - every third photo from the first an original that print preparation saved
        //   (data/originals/<id>/<id>.jpg, 720 × 480), named by its tile record (data/print_tiles/<id>.json);
        // - the upload uploadID after the photos in the manifest: its file in data/uploads/, a preview,
        //   thumbnail and tiles;
        // - the current layout (output/current.json, also output/<showRun>/layout.json): a filled mosaic
        //   on A2 landscape with the settings' texts, whose tiles cover the canvas in a grid, each the
        //   next photo in turn, and its preview drawn from the tiles.
        // So every kind of source shows: "original" (saved originals, the upload), "preview" and
        // "unavailable" (the last photo).
        bool showFiles = false;

        friend bool operator==(const Setup&, const Setup&) = default;
    };

    static constexpr const char* uploadID = "upload-0123456789abcdef0123456789abcdef";
    static constexpr const char* showRun = "show-run";

    ProjectFixture() : ProjectFixture(Setup{}) {}
    explicit ProjectFixture(const Setup& setup) : ProjectFixture(setup, nullptr) {}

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
    // The same picture at any size: the photo's hue with the disc in the middle.
    [[nodiscard]] static PillowImage photoImage(std::int64_t index, std::int64_t width, std::int64_t height);

protected:
    // The project of the setup made anew when original is null; else a copy of the original's folder
    // (every file with its modification time) and manifest, which must have been made for the same
    // setup: the same project in a scratch folder of its own, without making it again.
    ProjectFixture(const Setup& setup, const ProjectFixture* original);

private:
    void make(const Setup& setup);
    void writeManifest() const;
    void writeShowFiles(const Setup& setup);
    JSON manifest_;
};

}  // namespace rirazovar::testing
