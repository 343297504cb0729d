#pragma once
// The loading of a poster's photo tiles: one record per tile, the loader that reads a prepared tile
// file, and the two locked boxes its parallel batches share.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "engine/composition/grid.h"
#include "engine/core/file_stamp.h"
#include "engine/imaging/pillow_image.h"

namespace rirazovar::Renderer {

// A fraction from 0 to 1 and a localised message; may be called from several threads at once.
using Progress = std::function<void(double fraction, const std::string& message)>;

// One tile to load and place.
struct TileWork {
    std::string id;     // the photo id: the tile file's name without extension
    Layout::Cell cell;  // in preview canvas units
    std::int64_t x = 0;  // the tile's rectangle in output pixels
    std::int64_t y = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    friend bool operator==(const TileWork&, const TileWork&) = default;
};

// Supplies the pixels of one tile; called from several threads at once, may throw.
using TileLoader = std::function<PillowImage(const TileWork&)>;

// The outcomes of one batch of tile loads, one slot per tile, each written by its own load.
class TileResults {
public:
    using Slot = std::variant<std::monostate, PillowImage, std::exception_ptr>;

    explicit TileResults(std::size_t count) : items_(count) {}

    void set(std::size_t index, Slot outcome);
    // Moves the outcome of a tile out of its slot, leaving the slot empty.
    [[nodiscard]] Slot take(std::size_t index);

private:
    std::mutex lock_;
    std::vector<Slot> items_;
};

// The number of tiles loaded so far in one render, shared by all its loads.
class Counter {
public:
    // The value after adding one.
    std::int64_t increment();
    [[nodiscard]] std::int64_t value();

private:
    std::mutex lock_;
    std::int64_t value_ = 0;
};

// The prepared tile of a photo: the id's ".jpg" file in the folder. The id comes from a layout or a
// manifest, so it names a file only as a plain file name that stays inside the folder; any other id
// throws ImageFiles::ReadError as an unreadable file does.
[[nodiscard]] std::filesystem::path tileFile(const std::filesystem::path& folder, const std::string& id);

// Where the loader takes a tile's pixels from.
enum class TileSource {
    // The prepared tile as stored, resized to the cell.
    prepared,
    // A print: the kept copy of the print tile at the cell's size when there is one, else the print
    // tile resized, whose copy is then kept for later prints. The pixels are the same either way.
    sizedCopies,
    // A picture drawn small: smallTile, from the thumbnails in the tile folder's sibling "thumbs".
    smallest,
};

// The longest edge of a preview whose tiles come from the smallest stored pictures that cover its cells.
inline constexpr std::int64_t smallTilesLongEdge = 1600;

// The loader of the render: the id's ".jpg" file in the folder as stored, resized (lanczos, whole
// image) to the tile's size unless it has it already, decoded a few rows at a time into the resize,
// or taken as the source says. After each tile it reports 0.7 × n ÷ total with "Drawing photo n of
// total…", n the counter's value held at most total. A missing or unreadable file, or an id that is
// no plain file name, throws ImageFiles::ReadError.
[[nodiscard]] TileLoader tileLoader(std::filesystem::path folder, Progress progress, std::shared_ptr<Counter> counter,
                                    std::int64_t total, TileSource source = TileSource::prepared);

// The tile of a photo for a picture drawn small, from the smallest stored picture of it that still
// covers width × height: its thumbnail (the id's ".jpg" in thumbs) when that does, else its tile (in
// tiles) decoded at the smallest scale that does; resized to width × height with lanczos and a
// reducing gap of 2. It differs from the whole tile resized by no more than the resampling's own
// error. A thumbnail that is missing or does not decode is passed over; the tile's errors are thrown
// as the loader throws them.
[[nodiscard]] PillowImage smallTile(const std::filesystem::path& tiles, const std::filesystem::path& thumbs,
                                    const std::string& id, std::int64_t width, std::int64_t height);

// A print tile's copy at one size a print draws it: exactly the pixels the loader makes of the tile
// for that size, kept losslessly in the folder's "sized/<id>/" and named by the size and by the tile
// file's size and modification time, so that a tile made anew is never drawn from an old copy. None
// for an id that names no plain file.
[[nodiscard]] std::optional<std::filesystem::path> sizedCopyFile(const std::filesystem::path& folder,
                                                                 const std::string& id, const FileStamp& tile,
                                                                 PillowImage::Size size);

// Keeps copies of the id's print tile in the folder at the sizes, made from one decode of the tile;
// a size as large as the tile's own or larger needs none (the tile is as quick to read). Copies of the
// id made from an older tile go; of the current tile's, the newest few stay. Throws the reader's and
// the writer's errors.
void keepSizedCopies(const std::filesystem::path& folder, const std::string& id,
                     std::span<const PillowImage::Size> sizes);

}  // namespace rirazovar::Renderer
