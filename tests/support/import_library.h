#pragma once
// A Photos library for the import and project-building tests: every photo is a scene of its own on a
// day of its own, so none is a duplicate or a repeated moment of another; Anna's face is on every
// photo and Ben's on every third; every photo is in the album "Summer" and in one trip.
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/photos_library_fixture.h"

namespace rirazovar::testing {

struct ImportLibrary {
    struct Setup {
        std::int64_t photos = 60;
        std::int64_t previewWidth = 480;
        std::int64_t previewHeight = 360;
        bool originals = false;
        std::int64_t favouriteEvery = 7;  // every n-th photo is a favourite; 0 for none
        double firstDay = 600000000.0;    // seconds since 2001-01-01 00:00:00 UTC of the first photo
        // Photos after those, like them but no favourites: screenshots, which the importer leaves out,
        // then screenshots that show nobody (only the album and the trip hold them), then photos
        // without a local preview.
        std::int64_t leftOut = 0;
        std::int64_t faceless = 0;
        std::int64_t withoutPreview = 0;
    };

    std::filesystem::path folder;  // the library folder
    std::string anna;              // person UUIDs
    std::string ben;
    std::string album;  // the album "Summer"
    std::string trip;   // the trip "Lake Days", a highlight over every photo
    std::vector<std::string> photos;  // asset UUIDs in the order added
    std::vector<std::string> leftOut;         // those of screenshots, faceless ones included
    std::vector<std::string> withoutPreview;  // those without a local preview

    // The fixture before it is written, for tests that add to it.
    [[nodiscard]] static PhotosLibraryFixture fixture(const Setup& setup);
    // Writes the library into the parent folder.
    [[nodiscard]] static ImportLibrary write(const std::filesystem::path& parent);
    [[nodiscard]] static ImportLibrary write(const std::filesystem::path& parent, const Setup& setup);
    [[nodiscard]] static ImportLibrary write(const std::filesystem::path& parent, const PhotosLibraryFixture& fixture);
};

}  // namespace rirazovar::testing
