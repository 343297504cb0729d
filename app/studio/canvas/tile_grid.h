#pragma once
// Which tile lies under a point of the canvas, in constant time: the tiles sorted into the cells of a
// grid over them once, each cell listing the tiles that reach into it in tile order, so that the first
// tile of the cell that contains the point is the first such tile of all.
#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace rirazovar {

class TileGrid {
public:
    TileGrid() = default;
    // Made for the tiles' rectangles in canvas pixels (a rectangle contains its top and left edges, not
    // its bottom and right ones).
    explicit TileGrid(std::span<const QRectF> rects);

    // The first tile, in tile order, whose rectangle contains the point; none when no tile does.
    [[nodiscard]] std::optional<std::int64_t> tileAt(QPointF point) const;

private:
    std::vector<QRectF> rects_;
    QRectF extent_;
    double cell_ = 1;
    std::int64_t columns_ = 0;
    std::int64_t rows_ = 0;
    // The tiles of cell c are entries_[offsets_[c] … offsets_[c + 1]).
    std::vector<std::int64_t> offsets_;
    std::vector<std::int32_t> entries_;
};

}  // namespace rirazovar
