#include "app/studio/canvas/tile_grid.h"

#include <algorithm>
#include <cmath>

namespace rirazovar {

namespace {

bool containsPoint(const QRectF& rect, QPointF point)
{
    return point.x() >= rect.left() && point.x() < rect.right() && point.y() >= rect.top() && point.y() < rect.bottom();
}

}  // namespace

TileGrid::TileGrid(std::span<const QRectF> rects)
{
    rects_.reserve(rects.size());
    for (const QRectF& rect : rects) {
        const bool finite = std::isfinite(rect.x()) && std::isfinite(rect.y()) && std::isfinite(rect.width()) &&
                            std::isfinite(rect.height());
        // A rectangle of a size no number can hold contains no point.
        rects_.push_back(finite ? rect.normalized() : QRectF());
    }
    for (const QRectF& rect : rects_)
        if (!rect.isEmpty())
            extent_ = extent_.isNull() ? rect : extent_.united(rect);
    if (extent_.isEmpty())
        return;

    // About one tile per cell, and never more cells than a few times the tiles.
    const double count = static_cast<double>(std::max<std::size_t>(rects_.size(), 1));
    cell_ = std::max(std::sqrt(extent_.width() * extent_.height() / count), 1e-6);
    columns_ = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(extent_.width() / cell_)), 1, 4096);
    rows_ = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::ceil(extent_.height() / cell_)), 1, 4096);
    const auto cellRange = [this](double from, double to, std::int64_t cells, double origin) {
        const auto first = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((from - origin) / cell_)), 0, cells - 1);
        const auto last = std::clamp<std::int64_t>(static_cast<std::int64_t>(std::floor((to - origin) / cell_)), 0, cells - 1);
        return std::pair{first, last};
    };

    // Two passes: count each cell's tiles, then place them, in tile order.
    std::vector<std::int64_t> counts(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
    const auto each = [&](auto visit) {
        for (std::size_t index = 0; index < rects_.size(); ++index) {
            const QRectF& rect = rects_[index];
            if (rect.isEmpty())
                continue;
            const auto [left, right] = cellRange(rect.left(), rect.right(), columns_, extent_.left());
            const auto [top, bottom] = cellRange(rect.top(), rect.bottom(), rows_, extent_.top());
            for (std::int64_t row = top; row <= bottom; ++row)
                for (std::int64_t column = left; column <= right; ++column)
                    visit(static_cast<std::size_t>(row * columns_ + column), index);
        }
    };
    each([&](std::size_t cell, std::size_t) { ++counts[cell + 1]; });
    for (std::size_t cell = 1; cell < counts.size(); ++cell)
        counts[cell] += counts[cell - 1];
    offsets_ = counts;
    entries_.resize(static_cast<std::size_t>(offsets_.back()));
    each([&](std::size_t cell, std::size_t index) {
        entries_[static_cast<std::size_t>(counts[cell]++)] = static_cast<std::int32_t>(index);
    });
}

std::optional<std::int64_t> TileGrid::tileAt(QPointF point) const
{
    if (columns_ == 0 || !(point.x() >= extent_.left() && point.x() <= extent_.right() && point.y() >= extent_.top() &&
                           point.y() <= extent_.bottom()))
        return std::nullopt;
    const auto column = std::min<std::int64_t>(static_cast<std::int64_t>((point.x() - extent_.left()) / cell_), columns_ - 1);
    const auto row = std::min<std::int64_t>(static_cast<std::int64_t>((point.y() - extent_.top()) / cell_), rows_ - 1);
    const auto cell = static_cast<std::size_t>(row * columns_ + column);
    for (auto entry = offsets_[cell]; entry < offsets_[cell + 1]; ++entry) {
        const std::int32_t index = entries_[static_cast<std::size_t>(entry)];
        if (containsPoint(rects_[static_cast<std::size_t>(index)], point))
            return index;
    }
    return std::nullopt;
}

}  // namespace rirazovar
