#pragma once
// What the place labels of a show are made from: photos of the synthetic Photos library at a place with
// its names, the gazetteer files of a project's data folder, and uploads that carry a GPS position in
// each format a friend may send.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/image_containers.h"
#include "tests/support/photos_library_fixture.h"

namespace rirazovar::testing {

// The names Photos' reverse geocoding gives a place; each absent one is left out of the archive.
struct PlaceNames {
    std::optional<std::string> neighbourhood{};
    std::optional<std::string> city{};
    std::optional<std::string> country{};
    std::optional<std::string> countryCode{};
};

// A library photo taken at the point (degrees), with the reverse-geocoding archive of the names.
[[nodiscard]] PhotosLibraryFixture::Asset placedPhoto(double latitude, double longitude, const PlaceNames& names);

struct Town {
    std::string name;
    std::string code;
    double latitude = 0.0;
    double longitude = 0.0;
};

// <data>/geo/towns.json, the towns in order as [name, code, latitude, longitude].
void writeTowns(const std::filesystem::path& data, const std::vector<Town>& towns);
// <data>/geo/countries.json, code → name.
void writeCountries(const std::filesystem::path& data, const std::map<std::string, std::string>& countries);
// `count` made-up towns spread over the land-sized latitudes, their names repeating every 1000 towns
// (as town names do), in 50 countries; the same towns for the same seed.
[[nodiscard]] std::vector<Town> generatedTowns(std::int64_t count, std::uint32_t seed);
// Writes the generated towns and their countries ("Country <code>") into <data>/geo, and returns the towns.
std::vector<Town> writeGeneratedTowns(const std::filesystem::path& data, std::int64_t count, std::uint32_t seed);

// The upload formats whose files carry EXIF: "jpeg", "png", "heic", "tiff" and "webp".
inline const std::vector<std::string> gpsFormats{"jpeg", "png", "heic", "tiff", "webp"};
// A small picture in one of those formats with the GPS tags.
[[nodiscard]] Bytes imageWithGPS(const std::string& format, const GPSTags& tags);

}  // namespace rirazovar::testing
