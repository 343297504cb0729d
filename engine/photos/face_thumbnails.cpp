// Square face portraits of the people list, cut once from the library's local previews and kept in a
// folder of the caller's, with an index.json from person UUID to file name, so that later lists only
// check that the files are still there.
#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "engine/core/confined_path.h"
#include "engine/core/unicode_text.h"
#include "engine/imaging/image_files.h"
#include "engine/photos/photos_library.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;

constexpr std::int64_t thumbnailSide = 256;
constexpr int thumbnailQuality = 88;
// A thumbnail's name carries this many characters of its photo's UUID, after the person's UUID.
constexpr std::size_t assetPrefixLength = 8;

// The pixels a portrait takes from a width × height image: a square 2.2 times the face's longer side
// (at most the image's shorter side), centred on the face and pushed back inside the image, its
// edges truncated toward zero. Absent for a box of fewer than four numbers and for one that covers no
// whole pixel: zero size, inverted, too small for the image, or numbers that do not compute.
std::optional<PillowImage::Box> portraitCrop(std::int64_t width, std::int64_t height, std::span<const double> box)
{
    if (box.size() < 4)
        return std::nullopt;
    const auto w = static_cast<double>(width);
    const auto h = static_cast<double>(height);
    const double x0 = box[0] * w;
    const double y0 = box[1] * h;
    const double x1 = box[2] * w;
    const double y1 = box[3] * h;
    const double side = std::min(std::min(w, h), 2.2 * std::max(x1 - x0, y1 - y0));
    const double left = std::max(std::min((x0 + x1) / 2.0 - side / 2.0, w - side), 0.0);
    const double top = std::max(std::min((y0 + y1) / 2.0 - side / 2.0, h - side), 0.0);
    if (!std::isfinite(side) || !std::isfinite(left) || !std::isfinite(top) || side <= 0.0)
        return std::nullopt;
    const PillowImage::Box crop{static_cast<std::int64_t>(std::trunc(left)), static_cast<std::int64_t>(std::trunc(top)),
                                static_cast<std::int64_t>(std::trunc(left + side)),
                                static_cast<std::int64_t>(std::trunc(top + side))};
    if (crop.right <= crop.left || crop.bottom <= crop.top)
        return std::nullopt;
    return crop;
}

std::optional<PillowImage> cutPortrait(const PillowImage& image, std::span<const double> box, std::int64_t size)
{
    const auto crop = portraitCrop(image.width(), image.height(), box);
    if (!crop)
        return std::nullopt;
    PillowImage cut = image.crop(*crop);
    if (cut.width() == size && cut.height() == size)
        return cut;
    const PillowImage::BoxF whole{0.0, 0.0, static_cast<double>(cut.width()), static_cast<double>(cut.height())};
    return cut.resize(size, size, PillowImage::Filter::bicubic, whole);
}

// A missing, unreadable or unparsable index counts as an empty one; it is written anew at the end.
JSON readIndex(const fs::path& file)
{
    try {
        return JSON::parseFile(file);
    } catch (const std::filesystem::filesystem_error&) {
        return JSON::object();
    } catch (const JSONParseError&) {
        return JSON::object();
    }
}

bool fileExists(const fs::path& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

// The file the index names for the person (its last pair), when that is a text naming a file that
// exists in the folder. The index is a file on disk: its names pass the confinement gate too.
std::optional<fs::path> indexedThumbnail(const JSON& index, const std::string& uuid, const fs::path& thumbs)
{
    const JSON* entry = index.find(uuid);
    const auto name = entry != nullptr ? entry->asStringView() : std::nullopt;
    if (!name)
        return std::nullopt;
    auto file = confinedPath(thumbs, *name);
    if (!file || !fileExists(*file))
        return std::nullopt;
    return file;
}

}  // namespace

PillowImage PhotosLibrary::portrait(const PillowImage& image, std::span<const double> box, std::int64_t size)
{
    if (size < 1)
        throw std::invalid_argument("a portrait is at least one pixel wide");
    auto cut = cutPortrait(image, box, size);
    if (!cut)
        throw std::invalid_argument("a portrait needs a face box of four numbers that covers a pixel of the image");
    return std::move(*cut);
}

std::vector<PhotosLibrary::PersonThumbnail> PhotosLibrary::peopleWithThumbnails(std::int64_t minimum,
                                                                                 const fs::path& thumbs) const
{
    fs::create_directories(thumbs);
    const fs::path indexFile = thumbs / "index.json";
    JSON index = readIndex(indexFile);

    // The first candidate that yields a file wins: one whose file is already there (taken without
    // opening its preview), else one whose preview opens and can be cut. A name that is not a single
    // safe file name, a preview that does not open and a box that covers no pixel pass to the next.
    const auto makeThumbnail = [&](const Person& person) -> std::optional<fs::path> {
        for (const auto& candidate : faceCandidates(person)) {
            const std::string name =
                person.uuid + "-" + std::string(UnicodeText::leadingCharacters(candidate.asset, assetPrefixLength)) + ".jpg";
            auto file = confinedPath(thumbs, name);
            if (!file)
                continue;
            if (!fileExists(*file)) {
                std::optional<PillowImage> cut;
                try {
                    cut = cutPortrait(ImageFiles::openPhoto(candidate.preview), candidate.box, thumbnailSide);
                } catch (const ImageFiles::ReadError&) {
                    continue;  // an unreadable preview is passed over like any other unusable candidate
                }
                if (!cut)
                    continue;
                ImageFiles::save(*cut, *file, thumbnailQuality);
            }
            // Anything but an object never matches a person; it gives way to an index of the new pairs.
            if (!index.asObject())
                index = JSON::object();
            index.set(person.uuid, JSON(name));
            return file;
        }
        return std::nullopt;
    };

    std::vector<PersonThumbnail> listed;
    for (auto& person : people(minimum)) {
        auto thumb = indexedThumbnail(index, person.uuid, thumbs);
        if (!thumb)
            thumb = makeThumbnail(person);
        listed.push_back({std::move(person), std::move(thumb)});
    }
    index.writePythonFile(indexFile);
    return listed;
}

}  // namespace rirazovar
