#pragma once
// Square tile cells over the white area of an occasion mask: a search of the tile pitch and the
// grid's offset that brings the cell count as close as possible to a target without exceeding it.
// An open grid keeps the cells wholly inside the occasion; a fitted ("filled") grid keeps every cell
// the occasion covers at least half and is shifted and sized to lose the least.
// Masks are preview masks: cells are in preview-canvas pixels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/imaging/pillow_image.h"

namespace rirazovar::Layout {

// A square cell; neighbouring cells are one pitch (side + 2) apart. A fitted cell may start at a
// negative position or reach past the canvas.
struct Cell {
    std::int64_t x = 0;
    std::int64_t y = 0;
    std::int64_t w = 0;
    std::int64_t h = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

// Holds a summed-area table: its entries are left unset when it is made, as every one is written
// once, and a large table is backed by huge pages where the system offers them (a preview mask's table
// is tens of megabytes, made anew for each layout).
template <typename T>
struct TableAllocator {
    using value_type = T;
    TableAllocator() = default;
    template <typename U>
    explicit TableAllocator(const TableAllocator<U>&) noexcept
    {
    }
    [[nodiscard]] T* allocate(std::size_t count)
    {
        T* data = std::allocator<T>{}.allocate(count);
        adviseHugePages(data, count * sizeof(T));
        return data;
    }
    void deallocate(T* data, std::size_t count) noexcept { std::allocator<T>{}.deallocate(data, count); }
    template <typename U>
    void construct(U* place) noexcept
    {
        ::new (static_cast<void*>(place)) U;
    }
    friend bool operator==(const TableAllocator&, const TableAllocator&) = default;
};

using SummedAreaTable = std::vector<std::int64_t, TableAllocator<std::int64_t>>;

// The summed-area table of a one-band mask, with the box of its pixels of 128 or more.
struct Coverage {
    struct Box {
        std::int64_t minX = 0, minY = 0, maxX = 0, maxY = 0;  // inclusive
        friend bool operator==(const Box&, const Box&) = default;
    };

    std::int64_t width = 0;
    std::int64_t height = 0;
    // (width + 1) × (height + 1) sums, row by row: entry (y, x) sums the pixels above row y and left of
    // column x. 64-bit, so a mask of any size adds up without overflow.
    SummedAreaTable integral;
    std::optional<Box> box;

    explicit Coverage(const PillowImage& mask);

    // The sum of the pixel values in the square at (x, y) of side size, clipped to the mask.
    [[nodiscard]] std::int64_t sum(std::int64_t x, std::int64_t y, std::int64_t size) const;
};

struct Grid {
    std::int64_t pitch = 0;
    std::vector<Cell> cells;  // row by row from the top, each row from the left
};

// The value of a layout's "grid" that marks a fitted layout.
inline constexpr std::int64_t fittedGrid = 2;

// The open grid: cells wholly inside the occasion on a grid centred in the occasion band. Throws
// EngineError for an invalid occasion and "No grid fits this occasion." when no pitch gives 1 to
// target cells.
[[nodiscard]] Grid openGrid(std::int64_t target, const PillowImage& mask, std::string_view occasion,
                            std::string_view paper, bool portrait);
// The fitted grid when fitted, else the open grid; throws as openGrid does.
[[nodiscard]] Grid grid(std::int64_t target, const PillowImage& mask, std::string_view occasion,
                        std::string_view paper, bool portrait, bool fitted);

// The first column (or row) of a grid of that pitch and phase: the largest value congruent to offset
// modulo pitch that is not above limit.
[[nodiscard]] std::int64_t firstLine(std::int64_t offset, std::int64_t limit, std::int64_t pitch);

// How many cells short of the best count a fitted grid may fall when it loses less: a twenty-fifth
// of the target from 50 cells on, else 2.
[[nodiscard]] std::int64_t fittedTolerance(std::int64_t target);

// True for a layout object whose "grid" reads as the integer 2.
[[nodiscard]] bool isFitted(const std::optional<JSON>& layout);
// "filled" for a fitted layout, else "open".
[[nodiscard]] std::string mosaicStyle(const std::optional<JSON>& layout);
// The style when it is exactly "open" or "filled"; throws EngineError otherwise.
[[nodiscard]] std::string validMosaicStyle(std::string_view style);

}  // namespace rirazovar::Layout
