#include "tests/support/project_fixture.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "tests/support/image_fixtures.h"

namespace rirazovar::testing {
namespace {

std::string photoID(std::int64_t index)
{
    char text[32];
    std::snprintf(text, sizeof text, "photo-%02lld", static_cast<long long>(index));
    return text;
}

// Channels of a hue (0…1) at full saturation and a middling value.
std::array<std::uint8_t, 3> hueColour(double hue)
{
    const double h = hue * 6.0;
    const double fraction = h - std::floor(h);
    const double high = 230, low = 40;
    const double rising = low + (high - low) * fraction, falling = high - (high - low) * fraction;
    double r = 0, g = 0, b = 0;
    switch (static_cast<int>(std::floor(h)) % 6) {
    case 0: r = high, g = rising, b = low; break;
    case 1: r = falling, g = high, b = low; break;
    case 2: r = low, g = high, b = rising; break;
    case 3: r = low, g = falling, b = high; break;
    case 4: r = rising, g = low, b = high; break;
    default: r = high, g = low, b = falling; break;
    }
    return {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(g), static_cast<std::uint8_t>(b)};
}

}  // namespace

PillowImage ProjectFixture::tileImage(std::int64_t index, std::int64_t side)
{
    // The golden ratio spreads neighbouring indices far apart on the colour wheel.
    const auto colour = hueColour(std::fmod(static_cast<double>(index) * 0.6180339887, 1.0));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(side * side * 3));
    const double centre = static_cast<double>(side - 1) / 2.0, radius = static_cast<double>(side) / 5.0;
    for (std::int64_t y = 0; y < side; ++y)
        for (std::int64_t x = 0; x < side; ++x) {
            const bool disc = std::hypot(static_cast<double>(x) - centre, static_cast<double>(y) - centre) < radius;
            for (int band = 0; band < 3; ++band)
                pixels[static_cast<std::size_t>((y * side + x) * 3 + band)] =
                    disc ? static_cast<std::uint8_t>(colour[static_cast<std::size_t>(band)] / 4) : colour[static_cast<std::size_t>(band)];
        }
    return PillowImage(side, side, 3, std::move(pixels));
}

ProjectFixture::ProjectFixture(const Setup& setup)
{
    std::filesystem::create_directories(root() / "data" / "tiles");
    std::filesystem::create_directories(root() / "data" / "print_tiles");
    JSON::Array photos;
    for (std::int64_t index = 0; index < setup.photos; ++index) {
        const auto id = photoID(index);
        char date[32];
        std::snprintf(date, sizeof date, "%04lld-%02lld-15T12:00:00", static_cast<long long>(1985 + index % 40),
                      static_cast<long long>(1 + index % 12));
        photos.push_back(JSON::object({
            {"id", id},
            {"date", std::string(date)},
            {"score", JSON::fromDouble(0.5 + static_cast<double>(index % 7) / 20.0)},
            {"favorite", index % 5 == 0},
            {"sha256", "digest-" + id},
        }));
        writeJpeg(root() / "data" / "tiles" / (id + ".jpg"), tileImage(index, setup.tileSide));
        writeJpeg(root() / "data" / "print_tiles" / (id + ".jpg"), tileImage(index, setup.printTileSide));
    }
    manifest_ = JSON::object({{"person", setup.displayName}, {"photos", JSON(std::move(photos))}});
    writeManifest();
    writeSettings(JSON::object({
        {"display_name", setup.displayName},
        {"occasion", setup.occasion},
        {"caption", setup.caption},
        {"footer", setup.footer},
        {"typography", "studio"},
        {"show", JSON::object()},
    }));
}

std::vector<std::string> ProjectFixture::photoIDs() const
{
    std::vector<std::string> ids;
    for (const JSON& photo : *manifest_["photos"]->asArray())
        ids.push_back(*photo["id"]->asString());
    return ids;
}

JSON ProjectFixture::photo(const std::string& id) const
{
    for (const JSON& photo : *manifest_["photos"]->asArray())
        if (photo["id"]->asString() == id)
            return photo;
    throw std::out_of_range("no photo " + id);
}

void ProjectFixture::setPhotoMember(const std::string& id, const std::string& key, JSON value)
{
    JSON::Array photos;
    for (const JSON& photo : *manifest_["photos"]->asArray()) {
        JSON changed = photo;
        if (photo["id"]->asString() == id)
            changed.set(key, value);
        photos.push_back(std::move(changed));
    }
    manifest_.set("photos", JSON(std::move(photos)));
    writeManifest();
}

void ProjectFixture::removePhotos(const std::vector<std::string>& ids) const
{
    JSON::Array records;
    for (const auto& id : ids)
        records.push_back(JSON::object({{"photo", JSON::object({{"id", id}})}, {"removed_at", "2025-01-01T00:00:00"},
                                        {"reason", "removed"}}));
    write("data/removed.json", JSON(std::move(records)).pythonFileText());
}

void ProjectFixture::writeSettings(const JSON& settings) const
{
    write("data/project.json", settings.pythonFileText());
}

void ProjectFixture::writeManifest() const { write("data/manifest.json", manifest_.pythonFileText()); }

}  // namespace rirazovar::testing
