#pragma once
// One photo as the Photos tab lists it, and the filter that narrows the list.
#include <QString>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar {

// The image a listed photo shows. A photo of the project shows its thumbnail, data/thumbs/<id>.jpg, named
// through photoFile() only when the photo is drawn, so listing thousands of photos asks nothing of the
// file system; an id that is no safe file name names no file. A photo the import left out shows the
// file its "source_path" names, wherever that is.
struct PoolThumb {
    // The project, for a project thumbnail; shared by every item of one listing.
    std::shared_ptr<const ProjectStore> project;
    // The file named as is, for a photo the import left out; empty for none.
    std::filesystem::path source;
};

struct PoolItem {
    std::string id;
    // The photo's record: a manifest photo, the "photo" of a removal record, or the left-out entry itself.
    JSON photo;
    PoolThumb thumb;
    // The id is in the mosaic (only ever true in the scopes all and used).
    bool inMosaic = false;
    // For a photo the import left out, the label of why; none for every other.
    std::optional<QString> reason;

    // The file the photo's image is read from; none when there is none to read.
    [[nodiscard]] std::optional<std::filesystem::path> thumbFile() const;
    // The photo's year: "capture_year" when it is an integer, else the first four characters of its
    // "date" text (fewer when it is shorter), else the empty text.
    [[nodiscard]] QString year() const;
    // "favorite" is there and true as documents read truth.
    [[nodiscard]] bool isFavorite() const;
    // "source_kind" is exactly "upload": a friend sent it.
    [[nodiscard]] bool isUpload() const;
    // "crop_needs_review" is there and true.
    [[nodiscard]] bool cropNeedsReview() const;
};

// Why the import left a photo out, from its code: "Screenshot", "Burst leftover", "Panorama", and
// "Blurred" for any other code (an empty one included), localised.
[[nodiscard]] QString leftOutReasonLabel(std::string_view code);

// What narrows the list of a scope; every field off or empty lets every photo through.
struct PoolFilter {
    bool favorites = false;  // only favourites
    bool friends = false;    // only friends' uploads
    bool crops = false;      // only photos whose crop needs checking
    QString year;            // only photos of this year; empty: any
    QString place;           // only photos of this short place name; empty: any

    [[nodiscard]] bool isActive() const { return favorites || friends || crops || !year.isEmpty() || !place.isEmpty(); }

    friend bool operator==(const PoolFilter&, const PoolFilter&) = default;
};

}  // namespace rirazovar
