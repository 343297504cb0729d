#pragma once
// One photo as the Photos tab lists it, and the filter that narrows the list.
#include <QString>
#include <cstdint>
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
    PoolItem() = default;
    // Reads what the lists need of the photo's record once, here.
    PoolItem(std::string id, JSON photo, PoolThumb thumb, bool inMosaic, std::optional<QString> reason);

    std::string id;
    // The photo's record: a manifest photo, the "photo" of a removal record, or the left-out entry itself.
    // Read when the item is made; an item is made anew for another record.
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
    // The "date" text; empty when there is none.
    [[nodiscard]] const std::string& date() const { return facts_.date; }
    // "score" as a number; 0 when it is none, or not a number.
    [[nodiscard]] double score() const { return facts_.score; }
    // "favorite" is there and true as documents read truth.
    [[nodiscard]] bool isFavorite() const { return facts_.favorite; }
    // "source_kind" is exactly "upload": a friend sent it.
    [[nodiscard]] bool isUpload() const { return facts_.upload; }
    // "crop_needs_review" is there and true.
    [[nodiscard]] bool cropNeedsReview() const { return facts_.crop; }

private:
    // What the lists, filters and sorts read of the record, found in one pass over its members: a
    // grid's lists are made again at every change, and each lookup of a member would pass over them all.
    struct Facts {
        std::string date;
        std::optional<std::int64_t> captureYear;
        double score = 0;
        bool favorite = false;
        bool upload = false;
        bool crop = false;
    };

    Facts facts_;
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
