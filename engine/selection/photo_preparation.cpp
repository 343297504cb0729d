// One photo record made a project photo: its preview decoded once, measured and cut to a square tile,
// and written as the project's preview, tile and thumbnail.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/photo_id.h"
#include "engine/core/rounding.h"
#include "engine/core/sha256.h"
#include "engine/imaging/image_files.h"
#include "engine/imaging/pillow_image.h"
#include "engine/selection/photo_files.h"
#include "engine/selection/photo_metrics.h"
#include "engine/selection/photo_orderings.h"
#include "engine/selection/trial_importer.h"

namespace rirazovar {
namespace {

// Face boxes measured on an image whose width-to-height ratio differs from the preview's by more than
// this were measured on another crop or turn of the photo and would frame the wrong place.
constexpr double faceAspectTolerance = 0.08;

// Box numbers are fractions of the image; one beyond this cannot frame any part of it, and would let
// the pixel arithmetic of the crop boxes overflow to infinity and NaN.
constexpr double largestFraction = 1e6;

// The numbers of one box entry: numbers are read from their text, other elements skipped; an entry that
// is no list gives an empty box. A box holding a number that is not finite, or beyond any fraction of
// the image, frames nothing and comes back empty, so that the crop boxes skip it.
std::vector<double> boxNumbers(const JSON& entry)
{
    std::vector<double> numbers;
    const auto elements = entry.asArray();
    if (!elements)
        return numbers;
    for (const JSON& element : *elements) {
        const auto number = element.asDouble();
        if (!number)
            continue;
        if (!std::isfinite(*number) || std::abs(*number) > largestFraction)
            return {};
        numbers.push_back(*number);
    }
    return numbers;
}

PhotoMath::FractionBoxes boxList(const JSON* list)
{
    PhotoMath::FractionBoxes boxes;
    if (list == nullptr)
        return boxes;
    if (const auto entries = list->asArray())
        for (const JSON& entry : *entries)
            boxes.push_back(boxNumbers(entry));
    return boxes;
}

double memberNumber(const JSON& object, std::string_view key)
{
    const JSON* member = object.find(key);
    return member == nullptr ? 0.0 : member->asDouble().value_or(0.0);
}

}  // namespace

JSON TrialImporter::preparePhoto(const JSON& photo, bool expectFaces) const
{
    // The id names the three files: it must make one plain file name inside each folder before anything
    // is read or written.
    const std::string id = photoID(photo);
    const auto fileOf = [&](const PhotoFiles::Form& form) -> std::filesystem::path {
        std::optional<std::filesystem::path> file;
        if (!id.empty())
            file = confinedPath(store.data() / form.folder, id + ".jpg");
        if (!file)
            throw EngineError(localized("This photo has no usable id."));
        return *file;
    };
    const auto previewFile = fileOf(PhotoFiles::preview);
    const auto tileFile = fileOf(PhotoFiles::tile);
    const auto thumbFile = fileOf(PhotoFiles::thumb);

    const JSON* sourcePath = photo.find("source_path");
    const std::filesystem::path source =
        sourcePath == nullptr ? std::string() : sourcePath->asString().value_or(std::string());
    const PillowImage preview = ImageFiles::openPhoto(source);
    const std::int64_t width = preview.width();
    const std::int64_t height = preview.height();

    JSON record = photo;
    record.set("preview_width", JSON::fromInt(width));
    record.set("preview_height", JSON::fromInt(height));

    // Face boxes count only when they were measured on an image of the preview's shape.
    const JSON* facesMember = photo.find("faces");
    JSON faces = facesMember == nullptr ? JSON::array() : *facesMember;
    const double aspect = static_cast<double>(width) / static_cast<double>(height);
    const JSON* faceAspectMember = photo.find("face_aspect");
    const double faceAspect =
        faceAspectMember == nullptr ? aspect : faceAspectMember->asDouble().value_or(aspect);
    bool needsReview = false;
    if (std::abs(aspect - faceAspect) > faceAspectTolerance) {
        faces = JSON::array();
        needsReview = true;
    } else {
        needsReview = expectFaces && faces.asArray().value_or({}).empty();
    }
    record.set("crop_needs_review", JSON(needsReview));
    record.set("crop_faces", faces);

    PhotoMath::FractionBoxes salient = boxList(photo.find("saliency"));
    std::erase_if(salient, [](const std::vector<double>& box) { return box.size() != 4; });

    PillowImage::Box box{};
    if (!faces.asArray().value_or({}).empty()) {
        box = PhotoMath::faceCropBox(width, height, boxList(&faces));
    } else if (!salient.empty()) {
        box = PhotoMath::focusCropBox(width, height, salient);
        record.set("crop_focus", JSON("saliency"));
    } else {
        box = PhotoMath::faceCropBox(width, height, {});
    }
    const PillowImage crop = preview.crop(box);
    record.set("crop_source_pixels", JSON::fromInt(crop.width()));

    const JSON measures = PhotoMath::metrics(crop);
    for (const auto& [key, value] : *measures.asObject())
        record.set(key, value);

    // A score that rests on the library's own quality analysis is not judged again from the pixels.
    const JSON* judged = photo.find("judged");
    double imageTerm = 0.0;
    if (judged == nullptr || !judged->asBool().value_or(false))
        imageTerm = memberNumber(measures, "exposure") + std::log(1.0 + memberNumber(measures, "sharpness")) / 5.0;
    record.set("score", JSON::fromDouble(PhotoMath::rounded(imageTerm + PhotoMath::score(photo), 3)));

    record.set("sha256", JSON(sha256Hex(fileContents(source))));

    ImageFiles::save(preview.thumbnail(PhotoFiles::preview.side, PhotoFiles::preview.side), previewFile,
                     PhotoFiles::preview.quality);
    // The thumbnail is reduced from the tile, a fraction of the preview's pixels.
    const PillowImage tile = crop.thumbnail(PhotoFiles::tile.side, PhotoFiles::tile.side);
    ImageFiles::save(tile, tileFile, PhotoFiles::tile.quality);
    ImageFiles::save(tile.thumbnail(PhotoFiles::thumb.side, PhotoFiles::thumb.side), thumbFile,
                     PhotoFiles::thumb.quality);
    return record;
}

}  // namespace rirazovar
