// One added image checked and brought into the photo pool, in a fixed order of checks: size, format,
// a friend's format, removed photos, duplicates, the header, animation, pixel count. Nothing is
// written before every check has passed.
#include "engine/selection/uploads.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <system_error>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/rounding.h"
#include "engine/core/sha256.h"
#include "engine/core/stored_name.h"
#include "engine/core/unicode_text.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/image_header.h"
#include "engine/imaging/pillow_image.h"
#include "engine/selection/photo_files.h"
#include "engine/selection/photo_metrics.h"

namespace rirazovar::Uploads {

namespace {

namespace fs = std::filesystem;
using ImageHeader::Type;

bool startsWith(std::span<const std::uint8_t> bytes, std::string_view prefix, std::size_t at = 0)
{
    return bytes.size() >= at + prefix.size() && std::memcmp(bytes.data() + at, prefix.data(), prefix.size()) == 0;
}

// Whether the header's kind is one the sniffed format stands for.
bool accepts(std::string_view format, Type type)
{
    if (format == "jpeg")
        return type == Type::jpeg;
    if (format == "png")
        return type == Type::png;
    if (format == "heic")
        return type == Type::heic || type == Type::heif;
    if (format == "tiff")
        return type == Type::tiff;
    if (format == "webp")
        return type == Type::webp;
    return false;
}

// The extension the stored upload takes for each kind; none for a kind that is never stored.
std::optional<std::string_view> storedExtension(Type type)
{
    switch (type) {
    case Type::jpeg:
        return ".jpg";
    case Type::png:
        return ".png";
    case Type::heic:
    case Type::heif:
        return ".heic";
    case Type::tiff:
        return ".tiff";
    case Type::webp:
        return ".webp";
    case Type::otherHeif:
        break;
    }
    return std::nullopt;
}

EngineError cannotIdentify()
{
    return EngineError(localized("cannot identify image file"));
}

EngineError unsupportedFormat()
{
    return EngineError(localized("Use JPEG, PNG, HEIC, TIFF or WebP images."));
}

// True when the removal records name the digest: an object record whose "photo" object has that
// text as "sha256".
bool removedByDigest(const JSON& removed, std::string_view digest)
{
    for (const JSON& record : removed.asArray().value_or(std::span<const JSON>{})) {
        const JSON* photo = record.find("photo");
        if (photo == nullptr || !photo->asObject())
            continue;
        const JSON* sha = photo->find("sha256");
        if (sha != nullptr && sha->asStringView() == digest)
            return true;
    }
    return false;
}

// The photo of the manifest with that content digest; nullptr when there is none.
const JSON* photoWithDigest(const JSON& manifest, std::string_view digest)
{
    const JSON* photos = manifest.find("photos");
    if (photos == nullptr)
        return nullptr;
    for (const JSON& photo : photos->asArray().value_or(std::span<const JSON>{})) {
        if (!photo.asObject())
            continue;
        const JSON* sha = photo.find("sha256");
        if (sha != nullptr && sha->asStringView() == digest)
            return &photo;
    }
    return nullptr;
}

// The capture date: the EXIF original date when the file has one, else its TIFF date, in the
// engine's form; the fallback when that is missing or not a date; else the empty text.
std::string captureDate(const ImageHeader::Facts& facts, const std::optional<std::string>& fallbackDate)
{
    const std::optional<std::string>& written = facts.dateTimeOriginal ? facts.dateTimeOriginal : facts.dateTime;
    if (written) {
        if (auto date = isoDate(*written))
            return *date;
    }
    return fallbackDate.value_or(std::string());
}

// The last part of a name or path, "\" counting as "/" too, as it is stored (storedName); "Friends
// photo" and the extension when the name ends in a separator.
std::string displayName(std::string_view filename, std::string_view extension)
{
    const std::size_t separator = filename.find_last_of("/\\");
    const std::string_view last = separator == std::string_view::npos ? filename : filename.substr(separator + 1);
    if (last.empty())
        return std::string("Friends photo").append(extension);
    return std::string(UnicodeText::leadingCharacters(storedName(last), 180));
}

// Writes the bytes under a hidden sibling name and renames it over the target, so that the target
// is never seen half written. The sibling is removed when anything fails.
void writeWhole(const fs::path& target, std::span<const std::uint8_t> bytes)
{
    const fs::path temporary = target.parent_path() / ("." + randomHexKey() + ".incoming");
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        throw fileSystemError("cannot create the upload", temporary, errno);
    int error = writeAll(fd, bytes);
    if (error == 0 && ::fsync(fd) != 0)
        error = errno;
    if (::close(fd) != 0 && error == 0)
        error = errno;
    if (error == 0 && ::rename(temporary.c_str(), target.c_str()) != 0)
        error = errno;
    if (error != 0) {
        std::error_code ignored;  // the write's failure is the one reported
        fs::remove(temporary, ignored);
        throw fileSystemError("cannot store the upload", target, error);
    }
}

// The measures of the tile crop of the image and its width, written as the photo's preview, tile and
// thumbnail.
struct PreparedUpload {
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t cropSide = 0;
    JSON measures;
};

PreparedUpload prepare(const fs::path& stored, const fs::path& data, const std::string& id)
{
    const PillowImage image = ImageFiles::openPhoto(stored);
    const PillowImage crop = image.crop(PhotoMath::faceCropBox(image.width(), image.height(), {}));
    PreparedUpload prepared{image.width(), image.height(), crop.width(), PhotoMath::metrics(crop)};

    const auto save = [&](const PillowImage& picture, const PhotoFiles::Form& form) {
        PillowImage fitted = picture.thumbnail(form.side, form.side);
        ImageFiles::save(fitted, data / form.folder / (id + ".jpg"), form.quality);
        return fitted;
    };
    save(image, PhotoFiles::preview);
    // The thumbnail is reduced from the tile, a fraction of the image's pixels.
    save(save(crop, PhotoFiles::tile), PhotoFiles::thumb);
    return prepared;
}

double numberOf(const JSON& object, std::string_view key)
{
    const JSON* member = object.find(key);
    return member == nullptr ? 0.0 : member->asDouble().value_or(0.0);
}

}  // namespace

std::optional<std::string_view> sniff(std::span<const std::uint8_t> content)
{
    static constexpr std::array<std::string_view, 10> heifBrands{"heic", "heix", "hevc", "hevx", "heim",
                                                                 "heis", "hevm", "hevs", "mif1", "msf1"};
    const auto head = content.first(std::min<std::size_t>(content.size(), 16));
    if (startsWith(head, "\xFF\xD8\xFF"))
        return "jpeg";
    if (startsWith(head, "\x89PNG\r\n\x1A\n"))
        return "png";
    if (startsWith(head, "ftyp", 4) &&
        std::any_of(heifBrands.begin(), heifBrands.end(), [&](std::string_view brand) { return startsWith(head, brand, 8); }))
        return "heic";
    if (startsWith(head, std::string_view("II*\0", 4)) || startsWith(head, std::string_view("MM\0*", 4)))
        return "tiff";
    if (startsWith(head, "RIFF") && startsWith(head, "WEBP", 8))
        return "webp";
    return std::nullopt;
}

JSON importImage(const ProjectStore& store, JSON& manifest, std::span<const std::uint8_t> content,
                 std::string_view filename, bool include, const std::optional<std::string>& fallbackDate,
                 const std::optional<std::string>& sender, bool fromOthers)
{
    if (content.empty() || content.size() > maxUploadBytes)
        throw EngineError(localized("Choose an image smaller than 50 MB."));

    const auto format = sniff(content);
    if (!format) {
        if (startsWith(content, "GIF8") || startsWith(content, "BM"))
            throw unsupportedFormat();
        throw cannotIdentify();
    }
    if (fromOthers && std::find(formatsFromOthers.begin(), formatsFromOthers.end(), *format) == formatsFromOthers.end())
        throw EngineError(localized("Photos from friends and shared links can be JPEG, PNG or HEIC."));

    const std::string digest = sha256Hex(content);
    if (removedByDigest(store.removedPhotos(), digest))
        throw EngineError(localized(
            "This photo was removed from the project. Restore it from Photo collection → Removed to use it again."));
    if (const JSON* photo = photoWithDigest(manifest, digest)) {
        const JSON* id = photo->find("id");
        const JSON* name = photo->find("filename");
        return JSON::object({{"id", id ? *id : JSON()}, {"duplicate", JSON(true)}, {"filename", name ? *name : JSON()}});
    }

    // What the header says, before any pixel is decoded.
    const auto facts = ImageHeader::probe(content);
    if (!facts || !accepts(*format, facts->type) || facts->imageCount < 1)
        throw cannotIdentify();
    const auto extension = storedExtension(facts->type);
    if (!extension)
        throw unsupportedFormat();
    if (facts->type == Type::webp && facts->imageCount >= 2)
        throw EngineError(localized("Choose a still image, rather than an animated WebP."));
    // A TIFF side may reach 2^32 - 1, so the product is compared by division; counted in 64 unsigned
    // bits it is exact for every header format.
    if (facts->width > 0 && facts->height > maxPixels / facts->width) {
        const auto pixels = static_cast<std::uint64_t>(facts->width) * static_cast<std::uint64_t>(facts->height);
        throw EngineError(
            localizedCount("Image size (%lld pixels) exceeds limit of %lld pixels, could be decompression bomb DOS attack.",
                           static_cast<double>(pixels), {std::to_string(pixels), std::to_string(maxPixels)}));
    }
    const std::string date = captureDate(*facts, fallbackDate);

    const fs::path data = store.data();
    for (const char* folder : {"uploads", PhotoFiles::preview.folder, PhotoFiles::tile.folder, PhotoFiles::thumb.folder})
        fs::create_directories(data / folder);

    const std::string id = "upload-" + digest.substr(0, 32);
    const fs::path stored = data / "uploads" / (id + std::string(*extension));
    writeWhole(stored, content);

    const std::string name = displayName(filename, *extension);
    try {
        const PreparedUpload prepared = prepare(stored, data, id);
        JSON record = JSON::object({
            {"id", JSON(id)},
            {"date", JSON(date)},
            {"favorite", JSON(false)},
            {"filename", JSON(name)},
            {"source_kind", JSON("upload")},
            {"source_path", JSON(fs::canonical(stored).string())},
            {"preview_width", JSON::fromInt(prepared.width)},
            {"preview_height", JSON::fromInt(prepared.height)},
            {"source_width", JSON::fromInt(prepared.width)},
            {"source_height", JSON::fromInt(prepared.height)},
            {"faces", JSON::array()},
            {"crop_faces", JSON::array()},
            {"crop_needs_review", JSON(true)},
            {"crop_source_pixels", JSON::fromInt(prepared.cropSide)},
            {"must_include", JSON(include)},
            {"upload_status", JSON(include ? "approved" : "staged")},
            {"sha256", JSON(digest)},
        });
        if (sender && !sender->empty())
            record.set("sender", JSON(std::string(UnicodeText::leadingCharacters(*sender, 80))));
        for (const auto& [key, value] : *prepared.measures.asObject())
            record.set(key, value);
        const double score = std::log1p(numberOf(prepared.measures, "sharpness")) / 5 + numberOf(prepared.measures, "exposure");
        record.set("score", JSON::fromDouble(PhotoMath::rounded(score, 3)));

        // The caller's manifest changes only once the file holds the new record.
        JSON updated = manifest;
        JSON::Array photos;
        if (const JSON* list = updated.find("photos"))
            if (const auto elements = list->asArray())
                photos.assign(elements->begin(), elements->end());
        photos.push_back(std::move(record));
        updated.set("photos", JSON(std::move(photos)));
        updated.writePythonFile(data / "manifest.json");
        manifest = std::move(updated);
    } catch (...) {
        std::error_code ignored;  // the failure that brought us here is the one reported
        fs::remove(stored, ignored);
        throw;
    }
    return JSON::object({{"id", JSON(id)}, {"duplicate", JSON(false)}, {"filename", JSON(name)}});
}

}  // namespace rirazovar::Uploads
