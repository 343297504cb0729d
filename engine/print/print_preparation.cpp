#include "engine/print/print_preparation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <system_error>
#include <utility>

#include "engine/composition/renderer_compose.h"
#include "engine/composition/tile_loading.h"
#include "engine/core/confined_path.h"
#include "engine/core/file_stamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/random_key.h"
#include "engine/core/sha256.h"
#include "engine/core/utf8.h"
#include "engine/imaging/image_files.h"
#include "engine/print/print_error.h"
#include "engine/project/poster_settings.h"
#include "engine/project/poster_tables.h"
#include "engine/selection/photo_metrics.h"

namespace rirazovar {

namespace {

constexpr int tileQuality = 98;
constexpr double printPPI = 300.0;
// The largest difference of width ÷ height between original and preview that still counts as the
// same picture; beyond it the faces recorded on the preview would be cut in the wrong place.
constexpr double aspectTolerance = 0.03;

// One permit of the gate, given back on every way out.
class Permit {
public:
    Permit() { PrintPreparation::gate().acquire(); }
    ~Permit() { PrintPreparation::gate().release(); }
    Permit(const Permit&) = delete;
    Permit& operator=(const Permit&) = delete;
};

void call(const OriginalExporter::Tick& tick)
{
    if (tick)
        tick();
}

// The saved record when the tile it describes may be used as it is: made for this signature, from an
// original and into a tile that have not changed since. Any doubt means a new tile, never an error.
std::optional<JSON> reusableRecord(const std::filesystem::path& recordFile, const std::filesystem::path& tile,
                                   const std::string& signature)
{
    JSON record;
    try {
        record = JSON::parseFile(recordFile);
    } catch (const std::exception&) {
        return std::nullopt;  // no record, or one that cannot be read: the tile is made again
    }
    std::error_code ignored;
    if (!std::filesystem::exists(tile, ignored) || stringMember(record, "signature") != signature)
        return std::nullopt;
    const auto sourcePath = stringMember(record, "source_path");
    if (!sourcePath)
        return std::nullopt;
    const auto source = fileStamp(*sourcePath);
    const auto saved = fileStamp(tile);
    if (!source || !saved || integerMember(record, "source_bytes") != source->size ||
        integerMember(record, "source_mtime_ns") != source->modified || integerMember(record, "tile_bytes") != saved->size)
        return std::nullopt;
    return record;
}

PillowImage decoded(const std::filesystem::path& file)
{
    try {
        return ImageFiles::openPhoto(file);
    } catch (const ImageFiles::ReadError& error) {
        throw PrintError::failed(error.description);
    }
}

// The face boxes of the record: the numbers of each element in order. Other members, and numbers
// that are not finite, are left out; a box left with fewer than four numbers is not framed.
PhotoMath::FractionBoxes faces(const JSON& photo)
{
    PhotoMath::FractionBoxes boxes;
    for (const JSON& element : arrayMember(photo, "crop_faces")) {
        std::vector<double>& box = boxes.emplace_back();
        for (const JSON& member : element.asArray().value_or(std::span<const JSON>{})) {
            if (const auto number = member.asDouble(); number && std::isfinite(*number))
                box.push_back(*number);
        }
    }
    return boxes;
}

// The folder one export writes into, made by this call. A way out without an original leaves it
// only when it holds an image, which the next call finds and uses again; any other folder goes, so
// that an export failing at every retry does not leave one more empty folder each time.
class AttemptFolder {
public:
    explicit AttemptFolder(std::filesystem::path folder) : folder_(std::move(folder)) {}
    ~AttemptFolder()
    {
        if (kept_)
            return;
        const auto found = PrintPreparation::files(folder_);
        if (std::none_of(found.begin(), found.end(), PrintPreparation::isImage)) {
            std::error_code ignored;  // a folder that cannot be removed is only clutter
            std::filesystem::remove_all(folder_, ignored);
        }
    }
    AttemptFolder(const AttemptFolder&) = delete;
    AttemptFolder& operator=(const AttemptFolder&) = delete;

    // The original in it was decoded: the folder stays.
    void keep() { kept_ = true; }

private:
    std::filesystem::path folder_;
    bool kept_ = false;
};

// The text of a photo whose export held no image: its name and the kinds Photos keeps it in.
std::string unprintable(const JSON& photo, const std::string& id, const std::vector<std::filesystem::path>& files)
{
    std::string kinds;
    for (const auto& file : files) {
        std::string extension = file.extension().string();
        if (extension.size() <= 1)
            continue;
        extension.erase(0, 1);
        std::transform(extension.begin(), extension.end(), extension.begin(),
                       [](unsigned char c) { return static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c); });
        kinds += (kinds.empty() ? "" : ", ") + extension;
    }
    const std::string name = stringMember(photo, "filename").value_or(id);
    return localized("%@ can’t be printed (Photos keeps it as %@). Replace this photo in the mosaic, then prepare "
                     "the print again.",
                     {name, kinds.empty() ? "?" : kinds});
}

}  // namespace

JSON PrintPreparation::TileRecord::json() const
{
    return JSON::object({
        {"signature", JSON(signature)},
        {"source_path", JSON(sourcePath)},
        {"source_bytes", JSON(sourceBytes)},
        {"source_mtime_ns", JSON(sourceModified)},
        {"tile_bytes", JSON(tileBytes)},
        {"crop_pixels", JSON(cropPixels)},
    });
}

JSON PrintPreparation::Warning::json() const
{
    return JSON::object({
        {"id", JSON(id)},
        {"effective_ppi", JSON(effectivePPI)},
        {"reason", JSON(localized("Source photo has limited resolution."))},
    });
}

std::counting_semaphore<2>& PrintPreparation::gate()
{
    static std::counting_semaphore<2> permits(2);
    return permits;
}

bool PrintPreparation::isImage(const std::filesystem::path& file)
{
    const std::string extension = file.extension().string();
    if (extension.empty())
        return false;
    const std::string lower = UTF8::asciiLowercased(std::string_view(extension).substr(1));
    return std::find(imageExtensions.begin(), imageExtensions.end(), lower) != imageExtensions.end();
}

std::string PrintPreparation::signature(const JSON& photo)
{
    JSON members = JSON::object();
    for (const char* key : {"id", "sha256", "source_kind", "edited", "crop_faces", "preview_width", "preview_height"})
        members.set(key, memberOrNull(photo, key));
    return sha256Hex(members.pythonCanonicalText());
}

std::vector<PillowImage::Size> PrintPreparation::printSizes(const JSON& layout, const std::string& id)
{
    std::vector<PillowImage::Size> sizes;
    const std::string paper = stringMember(layout, "paper").value_or("A2");
    if (!Engine::paperMillimetres(paper, false))
        return sizes;
    const bool portrait = Engine::isPortrait(layout);
    const auto output = Engine::paperPixels(paper, printPPI, portrait);
    const auto canvas = Engine::canvas(paper, portrait);
    for (const JSON& tile : arrayMember(layout, "tiles")) {
        if (stringMember(tile, "id") != id)
            continue;
        const auto x = integerMember(tile, "x"), y = integerMember(tile, "y");
        const auto w = integerMember(tile, "w"), h = integerMember(tile, "h");
        if (!x || !y || !w || !h)
            continue;
        const auto work = Renderer::tileWork(id, {*x, *y, *w, *h}, output, canvas);
        const PillowImage::Size size{work.w, work.h};
        if (size.width > 0 && size.height > 0 && std::find(sizes.begin(), sizes.end(), size) == sizes.end())
            sizes.push_back(size);
    }
    return sizes;
}

JSON PrintPreparation::result(const JSON& record, const JSON& layout, const JSON& photo)
{
    const std::string id = photoID(photo);
    const std::string paper = stringMember(layout, "paper").value_or("A2");
    const bool portrait = Engine::isPortrait(layout);

    std::int64_t widest = 0;  // canvas pixels of the photo's largest tile
    for (const JSON& tile : arrayMember(layout, "tiles")) {
        if (stringMember(tile, "id") == id) {
            if (const auto width = integerMember(tile, "w"))
                widest = std::max(widest, *width);
        }
    }
    const double needed = static_cast<double>(widest) *
                          static_cast<double>(Engine::paperPixels(paper, printPPI, portrait).width) /
                          static_cast<double>(Engine::canvas(paper, portrait).width);
    const auto crop = integerMember(record, "crop_pixels");
    JSON warning;
    if ((!crop && needed > 0) || (crop && static_cast<double>(*crop) < needed)) {
        const double ppi = crop && needed > 0 ? static_cast<double>(*crop) * printPPI / needed : 0.0;
        warning = Warning{id, static_cast<std::int64_t>(std::max(ppi, 0.0))}.json();
    }
    return JSON::object({
        {"warning", std::move(warning)},
        {"bytes", memberOrNull(record, "source_bytes")},
        {"source_kind", memberOrNull(photo, "source_kind")},
    });
}

JSON PrintPreparation::prepare(const JSON& photo, const JSON& layout, const OriginalExporter::Tick& tick) const
{
    call(tick);
    // The id names the photo's tile and its folder of originals: it must be one safe file name. The
    // empty id would make originals/ itself the folder, where another photo's original would be found.
    const std::string id = photoID(photo);
    if (!isSafeComponent(id))
        throw PrintError::failed(localized("A photo with the id “%@” can’t be printed: the id can’t name a file in "
                                           "the project. Replace this photo in the mosaic, then prepare the print again.",
                                           {id}));

    const auto tiles = data_ / "print_tiles";
    std::filesystem::create_directories(tiles);
    const auto tile = tiles / (id + ".jpg");
    const auto recordFile = tiles / (id + ".json");
    const std::string photoSignature = signature(photo);

    if (const auto saved = reusableRecord(recordFile, tile, photoSignature))
        return result(*saved, layout, photo);

    std::optional<Permit> permit;
    std::optional<PillowImage> original;
    std::filesystem::path source;
    if (stringMember(photo, "source_kind") == "upload") {
        source = stringMember(photo, "source_path").value_or("");
        permit.emplace();
        original = decoded(source);
    } else {
        // An original saved by an earlier call, finished or interrupted, is used again as long as it decodes.
        const auto originals = data_ / "originals" / id;
        std::filesystem::create_directories(originals);
        permit.emplace();
        for (const auto& file : files(originals)) {
            if (!isImage(file))
                continue;
            try {
                original = ImageFiles::openPhoto(file);
                source = file;
                break;
            } catch (const ImageFiles::ReadError&) {
                // a damaged saved original is passed over; the photo is exported again below
            }
        }
        if (!original) {
            permit.reset();  // an export may wait minutes; it holds no permit
            const auto attempt = originals / ("attempt-" + randomHexKey().substr(0, 12));
            std::error_code error;
            if (!std::filesystem::create_directory(attempt, error))
                throw std::filesystem::filesystem_error("cannot make the export folder", attempt,
                                                        error ? error : std::make_error_code(std::errc::file_exists));
            AttemptFolder made(attempt);
            if (!exporter_)
                throw std::logic_error("print preparation of a library photo without an exporter");
            const auto exported = exporter_->exportOriginal(id, attempt, tick);
            const auto image = std::find_if(exported.begin(), exported.end(), [](const auto& file) { return isImage(file); });
            if (image == exported.end())
                throw PrintError::failed(unprintable(photo, id, exported));
            call(tick);
            source = *image;
            permit.emplace();
            original = decoded(source);
            made.keep();
        }
    }

    call(tick);
    const std::int64_t width = original->width(), height = original->height();
    const double previewWidth = static_cast<double>(integerMember(photo, "preview_width").value_or(1));
    const double previewHeight = static_cast<double>(integerMember(photo, "preview_height").value_or(1));
    // Written so that a preview size of 0 (no ratio) fails the check instead of passing it.
    if (!(std::abs(static_cast<double>(width) / static_cast<double>(height) - previewWidth / previewHeight) <=
          aspectTolerance))
        throw PrintError::failed(localized("Full resolution aspect ratio differs from the preview; this crop needs review."));
    const auto box = PhotoMath::faceCropBox(width, height, faces(photo));
    const PillowImage square = original->crop(box);
    original.reset();

    ImageFiles::save(square, tile, tileQuality);
    const auto sourceStamp = fileStamp(source);
    const auto tileStamp = fileStamp(tile);
    if (!sourceStamp || !tileStamp)
        throw PrintError::failed(localized("The print tile was not saved."));
    std::error_code unresolved;
    auto resolved = std::filesystem::canonical(source, unresolved);
    if (unresolved)
        resolved = std::filesystem::absolute(source, unresolved);
    const JSON record = TileRecord{photoSignature,     resolved.string(), sourceStamp->size, sourceStamp->modified,
                                   tileStamp->size, square.width()}
                            .json();
    record.writePythonFile(recordFile);

    // The print decodes nine megapixels of a tile to draw a cell of a few hundred: copies at the sizes
    // this layout's print draws, made now from the saved tile itself, spare it that decode.
    auto sizes = printSizes(layout, id);
    std::erase_if(sizes, [&](const PillowImage::Size& size) {
        return size.width * size.height >= square.width() * square.height();
    });
    try {
        Renderer::keepSizedCopies(tiles, id, sizes);
    } catch (const std::exception&) {
        // The print makes what is missing from the tile itself; a copy only saves it time.
    }
    return result(record, layout, photo);
}

std::vector<std::filesystem::path> PrintPreparation::files(const std::filesystem::path& under)
{
    std::vector<std::filesystem::path> found;
    std::error_code error;
    // Links are neither followed into folders nor taken for files: only what really lies below the folder.
    std::filesystem::recursive_directory_iterator entries(under, std::filesystem::directory_options::skip_permission_denied,
                                                          error);
    if (error)
        return {};
    for (const std::filesystem::recursive_directory_iterator end; entries != end; entries.increment(error)) {
        if (error)
            break;  // the rest of a folder that fails midway cannot be read
        std::error_code unreadable;
        const auto status = entries->symlink_status(unreadable);
        if (!unreadable && std::filesystem::is_regular_file(status))
            found.push_back(entries->path());
    }
    std::sort(found.begin(), found.end(),
              [](const std::filesystem::path& a, const std::filesystem::path& b) { return a.native() < b.native(); });
    return found;
}

}  // namespace rirazovar
