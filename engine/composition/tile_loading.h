#pragma once
// The loading of a poster's photo tiles: one record per tile, the loader that reads a prepared tile
// file, and the two locked boxes its parallel batches share.
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

#include "engine/composition/grid.h"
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

// The loader of the render: the id's ".jpg" file in the folder as stored, resized (lanczos, whole
// image) to the tile's size unless it has it already, decoded a few rows at a time into the resize. After each tile it reports
// 0.7 × n ÷ total with "Drawing photo n of total…", n the counter's value held at most total. A
// missing or unreadable file, or an id that is no plain file name, throws ImageFiles::ReadError.
[[nodiscard]] TileLoader tileLoader(std::filesystem::path folder, Progress progress, std::shared_ptr<Counter> counter,
                                    std::int64_t total);

}  // namespace rirazovar::Renderer
