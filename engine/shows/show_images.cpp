#include "engine/shows/show_images.h"

#include <exception>
#include <string>
#include <system_error>

#include <tbb/blocked_range.h>
#include <tbb/parallel_for.h>

#include "engine/composition/occasion_mask.h"
#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_stamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/print/composition_key.h"
#include "engine/project/poster_settings.h"
#include "engine/shows/place_labels.h"

namespace rirazovar::ShowData {

namespace fs = std::filesystem;

namespace {

// The longest side of a screen photo, in pixels.
constexpr std::int64_t screenSide = 2560;
constexpr int screenQuality = 92;
constexpr int detailQuality = 90;
// The resolution the surface records: a picture for screens.
constexpr int surfaceDpi = 72;

bool isRegularFile(const fs::path& path)
{
    std::error_code error;
    return fs::is_regular_file(path, error);
}

bool isCached(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

EngineError mosaicUnreadable() { return EngineError(localized("The mosaic could not be read")); }
EngineError noLocalImage() { return EngineError(localized("No local image is available for this memory.")); }

std::string stampText(const FileStamp& stamp)
{
    return std::to_string(stamp.size) + ":" + std::to_string(stamp.modified);
}

// The preview a layout names, below the project's output folder once links are resolved; none for a
// path that is not "/output/…", climbs out of the folder or holds a NUL (which would cut the path short).
std::optional<fs::path> layoutPreview(const JSON& layout, const ProjectStore& store)
{
    constexpr std::string_view prefix = "/output/";
    const std::string preview = stringMember(layout, "preview").value_or(std::string());
    if (!preview.starts_with(prefix) || preview.find('\0') != std::string::npos)
        return std::nullopt;
    std::error_code error;
    const fs::path output = fs::weakly_canonical(store.output(), error);
    if (error)
        return std::nullopt;
    const fs::path file = fs::weakly_canonical(fs::path(output.string() + "/" + preview.substr(prefix.size())), error);
    if (error || !file.string().starts_with(output.string() + "/"))
        return std::nullopt;
    return file;
}

// The preview's RGB with the mask as straight alpha, pixel by pixel.
PillowImage withAlpha(const PillowImage& rgb, const PillowImage& mask)
{
    const std::int64_t width = rgb.width(), height = rgb.height();
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(width * height * 4));
    const std::uint8_t* from = rgb.pixels().data();
    const std::uint8_t* alpha = mask.pixels().data();
    std::uint8_t* to = pixels.data();
    tbb::parallel_for(tbb::blocked_range<std::int64_t>(0, height), [&](const auto& rows) {
        for (auto y = rows.begin(); y != rows.end(); ++y)
            for (std::int64_t x = 0, i = y * width; x < width; ++x, ++i) {
                const auto p = static_cast<std::size_t>(i);
                to[4 * p] = from[3 * p];
                to[4 * p + 1] = from[3 * p + 1];
                to[4 * p + 2] = from[3 * p + 2];
                to[4 * p + 3] = alpha[p];
            }
    });
    return PillowImage(width, height, 4, std::move(pixels));
}

// Whether the id may stand in a file name at all; the empty id may.
bool namesFiles(std::string_view id)
{
    return id != "." && id != ".." && id.find('/') == std::string_view::npos && id.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<fs::path> photoFile(const fs::path& folder, std::string_view id, std::string_view suffix)
{
    if (!namesFiles(id))
        return std::nullopt;
    std::string name(id);
    name += suffix;
    return confinedPath(folder, name);
}

std::vector<PhotoSource> photoSources(const JSON& photo, const fs::path& data)
{
    const std::string id = photoID(photo);
    // An id that names no file names none of the photo's files, its upload included.
    if (!namesFiles(id))
        return {};

    std::vector<PhotoSource> candidates;
    if (stringMember(photo, "source_kind") == "upload")
        if (const auto path = stringMember(photo, "source_path"))
            if (auto file = projectFile(data, *path))
                candidates.push_back({std::move(*file), "original"});
    if (const auto record = photoFile(data / "print_tiles", id, ".json"); record && isRegularFile(*record)) {
        try {
            if (const auto path = stringMember(JSON::parseFile(*record), "source_path"))
                if (auto file = projectFile(data, *path))
                    candidates.push_back({std::move(*file), "original"});
        } catch (const std::exception&) {
            // An unreadable tile record only means no saved original.
        }
    }
    if (auto preview = photoFile(data / "previews", id, ".jpg"))
        candidates.push_back({std::move(*preview), "preview"});

    std::erase_if(candidates, [](const PhotoSource& source) { return !isRegularFile(source.file); });
    return candidates;
}

PillowImage fit(const PillowImage& image, std::int64_t width, std::int64_t height, PillowImage::Filter filter)
{
    const auto w = static_cast<double>(image.width()), h = static_cast<double>(image.height());
    const double ratio = w / h, target = static_cast<double>(width) / static_cast<double>(height);
    double cropWidth = w, cropHeight = h;
    if (ratio != target) {
        if (target <= ratio)
            cropWidth = target * h;  // wider: equal strips go left and right
        else
            cropHeight = w / target;  // taller: equal strips go at the top and the bottom
    }
    if (ratio == target && image.width() == width && image.height() == height)
        return image;
    const double left = (w - cropWidth) / 2, top = (h - cropHeight) / 2;
    return image.resize(width, height, filter, PillowImage::BoxF{left, top, left + cropWidth, top + cropHeight});
}

fs::path mosaicSurface(const JSON& layout, const ProjectStore& store, const fs::path& assets)
{
    const auto preview = layoutPreview(layout, store);
    if (!preview)
        throw mosaicUnreadable();
    const auto stamp = fileStamp(*preview);
    if (!stamp)
        throw mosaicUnreadable();
    const std::string key = sha256Hex(compositionKey(layout) + ":" + stampText(*stamp)).substr(0, 20);
    const fs::path show = store.data() / "show";
    const fs::path target = show / ("mosaic-" + key + ".png");
    if (isCached(target))
        return target;

    fs::create_directories(show);
    const PillowImage picture = ImageFiles::rawPixels(*preview).rgb();
    const PillowImage mask = Layout::mask(stringMember(layout, "occasion").value_or("40"),
                                          stringMember(layout, "typography").value_or("studio"), assets, 1.0,
                                          std::nullopt, stringMember(layout, "paper").value_or("A2"),
                                          Engine::isPortrait(layout));
    if (mask.width() != picture.width() || mask.height() != picture.height())
        throw mosaicUnreadable();
    try {
        // Through a hidden sibling renamed over the target: a surface made twice at once is whole
        // either way, the later one in place.
        ImageFiles::save(withAlpha(picture, mask), target, ImageFiles::Dpi{surfaceDpi});
    } catch (const ImageFiles::ReadError&) {
        throw EngineError(localized("The show could not be captured."));
    }
    return target;
}

fs::path screenPhoto(const JSON& photo, const fs::path& data)
{
    const std::string id = photoID(photo);
    for (const PhotoSource& source : photoSources(photo, data)) {
        const auto stamp = fileStamp(source.file);
        if (!stamp)
            continue;
        const std::string key = sha256Hex(source.file.string() + ":" + stampText(*stamp)).substr(0, 16);
        const auto target = photoFile(data / "show" / "photos", id, "-" + key + ".jpg");
        if (!target)
            break;
        if (isCached(*target))
            return *target;
        std::optional<PillowImage> image;
        try {
            image = ImageFiles::openPhoto(source.file);
        } catch (const ImageFiles::ReadError&) {
            continue;  // a source that does not decode: the next one is tried
        }
        if (const auto size = image->thumbnailSize(screenSide, screenSide);
            size && (size->width != image->width() || size->height != image->height()))
            image = image->resize(size->width, size->height, PillowImage::Filter::lanczos, std::nullopt, 2.0);
        ImageFiles::save(*image, *target, screenQuality);
        return *target;
    }
    throw noLocalImage();
}

fs::path surfaceTile(const JSON& photo, std::int64_t level, const fs::path& data)
{
    if (level != 256 && level != 512)
        throw EngineError(localized("Unsupported detail level."));
    const std::string id = photoID(photo);
    // The first file that exists, else the last candidate (whose stamp then fails).
    std::optional<fs::path> source;
    for (const char* folder : {"print_tiles", "tiles", "thumbs"}) {
        if (auto candidate = photoFile(data / folder, id, ".jpg")) {
            source = std::move(candidate);
            if (isRegularFile(*source))
                break;
        }
    }
    const auto stamp = source ? fileStamp(*source) : std::nullopt;
    if (!stamp)
        throw noLocalImage();
    std::string suffix = "-";
    for (const std::int64_t number : {level, stamp->modified, stamp->size})
        suffix.append(std::to_string(number)).append("-");
    suffix.back() = '.';
    const auto target = photoFile(data / "show" / "detail", id, suffix + "jpg");
    if (!target)
        throw noLocalImage();
    if (isCached(*target))
        return *target;
    // The crop of a square target is a half-pixel box at worst, the same in single precision.
    ImageFiles::save(fit(ImageFiles::rawPixels(*source), level, level, PillowImage::Filter::lanczos), *target,
                     detailQuality);
    return *target;
}

}  // namespace rirazovar::ShowData
