#pragma once
// The print tile of one photo: a square cut around its faces from the full-resolution original,
// saved in the project's data folder with a record of what it was made from, so that a later call
// with unchanged inputs returns at once. A library photo's original is exported once into the
// project and kept; an upload's is the file of the upload.
#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <semaphore>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"
#include "engine/print/original_exporter.h"

namespace rirazovar {

class PrintPreparation {
public:
    // The record kept beside a tile as print_tiles/<id>.json, members in this order.
    struct TileRecord {
        std::string signature;          // the photo's signature when the tile was made
        std::string sourcePath;         // the original, symbolic links resolved
        std::int64_t sourceBytes = 0;
        std::int64_t sourceModified = 0;  // nanoseconds since 1970
        std::int64_t tileBytes = 0;
        std::int64_t cropPixels = 0;    // width of the cut square

        [[nodiscard]] JSON json() const;
    };

    // The warning of a photo whose original is too small for its largest tile at 300 ppi.
    struct Warning {
        std::string id;
        std::int64_t effectivePPI = 0;  // the resolution the tile prints at

        [[nodiscard]] JSON json() const;
    };

    // The extensions, lower case, of files taken for images.
    static constexpr std::array<std::string_view, 10> imageExtensions{"jpg", "jpeg", "heic", "heif", "png",
                                                                      "tif", "tiff", "webp", "gif", "bmp"};

    PrintPreparation(std::filesystem::path data, std::shared_ptr<const OriginalExporter> exporter)
        : data_(std::move(data)), exporter_(std::move(exporter))
    {
    }

    // The project's data folder, below which every file of the preparation lies.
    [[nodiscard]] const std::filesystem::path& data() const { return data_; }
    [[nodiscard]] const std::shared_ptr<const OriginalExporter>& exporter() const { return exporter_; }

    // Makes or reuses the print tile of the photo record for the layout and gives
    // {"warning": Warning or null, "bytes": the original's size or null, "source_kind": … or null}.
    // tick is called at the start, while an export waits, after an export and once the original is
    // decoded; its error ends the call. Throws PrintError (failed for the problems found here, the
    // exporter's own otherwise), EngineError for a paper the engine does not know, and the file
    // system's and the image writer's errors. Safe to call from several threads for different photos.
    [[nodiscard]] JSON prepare(const JSON& photo, const JSON& layout, const OriginalExporter::Tick& tick) const;

    // The regular files below the folder at any depth, hidden ones included, sorted by path text.
    // Symbolic links are not followed. Empty for a folder that cannot be listed; never throws.
    [[nodiscard]] static std::vector<std::filesystem::path> files(const std::filesystem::path& under);

    // Admits two callers in the whole process to decoding, cutting and saving a full-resolution
    // original at a time, which bounds the memory of preparation whatever the worker's parallelism.
    [[nodiscard]] static std::counting_semaphore<2>& gate();

    [[nodiscard]] static bool isImage(const std::filesystem::path& file);
    // The SHA-256 of the canonical text of the photo record's members that a tile depends on.
    [[nodiscard]] static std::string signature(const JSON& photo);
    // The sizes in print pixels at which the print of the layout draws the photo: one per tile of the
    // layout that shows it, as the compositor sizes tiles, without repeats. None when the layout names
    // a paper the engine does not know, or for tiles without their place and size.
    [[nodiscard]] static std::vector<PillowImage::Size> printSizes(const JSON& layout, const std::string& id);
    // The result of a tile record for the photo on the layout. Throws EngineError for an unknown paper.
    [[nodiscard]] static JSON result(const JSON& record, const JSON& layout, const JSON& photo);

private:
    std::filesystem::path data_;
    std::shared_ptr<const OriginalExporter> exporter_;
};

}  // namespace rirazovar
