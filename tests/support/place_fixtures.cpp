#include "tests/support/place_fixtures.h"

#include <stdexcept>

#include "engine/core/json.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar::testing {

PhotosLibraryFixture::Asset placedPhoto(double latitude, double longitude, const PlaceNames& names)
{
    const PlaceArchive archive{.subLocality = names.neighbourhood,
                               .city = names.city,
                               .country = names.country,
                               .countryCode = names.countryCode};
    return PhotosLibraryFixture::Asset{.latitude = latitude, .longitude = longitude, .reverseLocation = archive.bytes()};
}

void writeTowns(const std::filesystem::path& data, const std::vector<Town>& towns)
{
    JSON::Array rows;
    rows.reserve(towns.size());
    for (const Town& town : towns)
        rows.push_back(JSON::array({town.name, town.code, town.latitude, town.longitude}));
    JSON(std::move(rows)).writePythonFile(data / "geo" / "towns.json");
}

void writeCountries(const std::filesystem::path& data, const std::map<std::string, std::string>& countries)
{
    JSON::Object members;
    for (const auto& [code, name] : countries)
        members.emplace_back(code, name);
    JSON(std::move(members)).writePythonFile(data / "geo" / "countries.json");
}

std::vector<Town> generatedTowns(std::int64_t count, std::uint32_t seed)
{
    // A 32-bit linear congruential generator: the same towns on every machine.
    std::uint32_t state = seed;
    const auto next = [&state] {
        state = state * 1664525u + 1013904223u;
        return static_cast<double>(state) / 4294967296.0;
    };
    std::vector<Town> towns;
    towns.reserve(static_cast<std::size_t>(count));
    for (std::int64_t index = 0; index < count; ++index) {
        const double latitude = -56.0 + 126.0 * next();
        const double longitude = -180.0 + 360.0 * next();
        const std::int64_t country = index % 50;
        const std::string code{static_cast<char>('A' + country / 26), static_cast<char>('A' + country % 26)};
        towns.push_back({"Town " + std::to_string(index % 1000), code, latitude, longitude});
    }
    return towns;
}

std::vector<Town> writeGeneratedTowns(const std::filesystem::path& data, std::int64_t count, std::uint32_t seed)
{
    std::vector<Town> towns = generatedTowns(count, seed);
    writeTowns(data, towns);
    std::map<std::string, std::string> countries;
    for (const auto& town : towns)
        countries.emplace(town.code, "Country " + town.code);
    writeCountries(data, countries);
    return towns;
}

Bytes imageWithGPS(const std::string& format, const GPSTags& tags)
{
    const PillowImage image = sceneImage(3, 48, 32);
    // Large enough that the image directory, written after the pixels, lies beyond the first 64 KiB.
    if (format == "tiff")
        return fileBytes([&](const auto& path) { writeTiffWithGPS(path, sceneImage(3, 200, 120), tags); });
    const Bytes exif = exifWithGPS(tags);
    if (format == "jpeg")
        return jpegWithExif(fileBytes([&](const auto& path) { writeJpeg(path, image); }), exif);
    if (format == "png")
        return pngWithExif(fileBytes([&](const auto& path) { writePng(path, image); }), exif);
    if (format == "heic")
        return fileBytes([&](const auto& path) { writeHeic(path, image, exif); });
    if (format == "webp")
        return webpWithExif(fileBytes([&](const auto& path) { writeWebp(path, image); }), image.width(), image.height(), exif);
    throw std::invalid_argument("no image format " + format);
}

}  // namespace rirazovar::testing
