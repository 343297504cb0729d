#include "tests/support/project_fixture.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <stdexcept>

#include "engine/core/file_stamp.h"
#include "engine/project/poster_tables.h"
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

PillowImage ProjectFixture::tileImage(std::int64_t index, std::int64_t side) { return photoImage(index, side, side); }

PillowImage ProjectFixture::photoImage(std::int64_t index, std::int64_t width, std::int64_t height)
{
    // The golden ratio spreads neighbouring indices far apart on the colour wheel.
    const auto colour = hueColour(std::fmod(static_cast<double>(index) * 0.6180339887, 1.0));
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 3));
    const double centreX = static_cast<double>(width - 1) / 2.0, centreY = static_cast<double>(height - 1) / 2.0;
    const double radius = static_cast<double>(std::min(width, height)) / 5.0;
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x) {
            const bool disc = std::hypot(static_cast<double>(x) - centreX, static_cast<double>(y) - centreY) < radius;
            for (int band = 0; band < 3; ++band)
                pixels[static_cast<std::size_t>((y * width + x) * 3 + band)] =
                    disc ? static_cast<std::uint8_t>(colour[static_cast<std::size_t>(band)] / 4) : colour[static_cast<std::size_t>(band)];
        }
    return PillowImage(width, height, 3, std::move(pixels));
}

void ProjectFixture::make(const Setup& setup)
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
    if (setup.showFiles)
        writeShowFiles(setup);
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

ProjectFixture::ProjectFixture(const Setup& setup, const ProjectFixture* original)
{
    if (original == nullptr) {
        make(setup);
        return;
    }
    namespace fs = std::filesystem;
    manifest_ = original->manifest_;
    const fs::path& from = original->root();
    fs::create_directories(root());
    for (const auto& entry : fs::recursive_directory_iterator(from)) {
        const fs::path target = root() / entry.path().lexically_relative(from);
        if (entry.is_symlink()) {
            fs::copy_symlink(entry.path(), target);
        } else if (entry.is_directory()) {
            fs::create_directory(target);
        } else {
            fs::copy_file(entry.path(), target);
            fs::last_write_time(target, entry.last_write_time());
        }
    }
}

void ProjectFixture::writeShowFiles(const Setup& setup)
{
    namespace fs = std::filesystem;
    const fs::path data = root() / "data";
    constexpr std::int64_t previewWidth = 360, previewHeight = 240;
    for (const char* folder : {"uploads", "thumbs", "previews"})
        fs::create_directories(data / folder);
    fs::create_directories(root() / "output" / showRun);

    // The upload: a photo of its own hue, stored as the import stores it.
    const std::int64_t uploadIndex = setup.photos;
    const fs::path upload = data / "uploads" / (std::string(uploadID) + ".jpg");
    writeJpeg(upload, photoImage(uploadIndex, 900, 600));
    writeJpeg(data / "tiles" / (std::string(uploadID) + ".jpg"), tileImage(uploadIndex, setup.tileSide));
    writeJpeg(data / "print_tiles" / (std::string(uploadID) + ".jpg"), tileImage(uploadIndex, setup.printTileSide));

    JSON::Array photos;
    std::int64_t index = 0;
    for (JSON photo : *manifest_["photos"]->asArray()) {
        const std::string id = *photo["id"]->asString();
        writeJpeg(data / "thumbs" / (id + ".jpg"), photoImage(index, 220, 147));
        if (index + 1 < setup.photos) {
            writeJpeg(data / "previews" / (id + ".jpg"), photoImage(index, previewWidth, previewHeight));
            photo.set("preview_width", JSON::fromInt(previewWidth));
            photo.set("preview_height", JSON::fromInt(previewHeight));
        }
        if (index % 3 == 0) {
            const fs::path original = data / "originals" / id / (id + ".jpg");
            fs::create_directories(original.parent_path());
            writeJpeg(original, photoImage(index, 720, 480));
            write("data/print_tiles/" + id + ".json",
                  JSON::object({{"signature", "fixture-" + id},
                                {"source_path", fs::canonical(original).string()},
                                {"source_bytes", JSON::fromInt(static_cast<std::int64_t>(fs::file_size(original)))},
                                {"source_mtime_ns", JSON::fromInt(fileStamp(original).value().modified)},
                                {"tile_bytes", JSON::fromInt(static_cast<std::int64_t>(
                                                   fs::file_size(data / "print_tiles" / (id + ".jpg"))))},
                                {"crop_pixels", 480}})
                      .pythonFileText());
        }
        photos.push_back(std::move(photo));
        ++index;
    }
    writeJpeg(data / "thumbs" / (std::string(uploadID) + ".jpg"), photoImage(uploadIndex, 220, 147));
    writeJpeg(data / "previews" / (std::string(uploadID) + ".jpg"), photoImage(uploadIndex, previewWidth, previewHeight));
    photos.push_back(JSON::object({
        {"id", uploadID},
        {"date", "2024-07-20T16:30:00"},
        {"favorite", false},
        {"filename", "beach.jpg"},
        {"source_kind", "upload"},
        {"source_path", fs::canonical(upload).string()},
        {"preview_width", JSON::fromInt(previewWidth)},
        {"preview_height", JSON::fromInt(previewHeight)},
        {"must_include", true},
        {"upload_status", "approved"},
        {"score", JSON::fromDouble(0.5)},
        {"sha256", "digest-" + std::string(uploadID)},
    }));
    manifest_.set("photos", JSON(photos));

    // A filled mosaic whose tiles cover the canvas, the photos in turn, and its preview.
    const auto canvas = Engine::canvas("A2", false);
    constexpr std::int64_t pitch = 120, gap = 2;
    PillowImage preview(canvas.width, canvas.height, {244, 239, 230});
    const auto previewPixels = preview.mutablePixels();
    JSON::Array tiles;
    std::int64_t next = 0;
    for (std::int64_t y = 0; y + pitch <= canvas.height; y += pitch)
        for (std::int64_t x = 0; x + pitch <= canvas.width; x += pitch, ++next) {
            const auto photo = static_cast<std::size_t>(next) % photos.size();
            tiles.push_back(JSON::object({{"x", x}, {"y", y}, {"w", pitch - gap}, {"h", pitch - gap},
                                          {"id", *photos[photo]["id"]->asString()}}));
            const PillowImage tile = tileImage(static_cast<std::int64_t>(photo), pitch - gap);
            for (std::int64_t row = 0; row < pitch - gap; ++row)
                std::copy_n(tile.pixels().data() + row * (pitch - gap) * 3, (pitch - gap) * 3,
                            previewPixels.data() + ((y + row) * canvas.width + x) * 3);
        }
    const std::string run = showRun;
    writeJpeg(root() / "output" / run / "preview.jpg", preview);
    const JSON layout = JSON::object({
        {"id", run},
        {"count", JSON::fromInt(static_cast<std::int64_t>(tiles.size()))},
        {"width", canvas.width},
        {"height", canvas.height},
        {"paper", "A2"},
        {"preview", "/output/" + run + "/preview.jpg"},
        {"tiles", JSON(std::move(tiles))},
        {"years", setup.footer},
        {"caption", setup.caption},
        {"title", setup.displayName},
        {"occasion", setup.occasion},
        {"typography", "studio"},
        {"grid", 2},
        {"mosaic_style", "filled"},
    });
    write("output/" + run + "/layout.json", layout.pythonFileText());
    write("output/current.json", layout.pythonFileText());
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
