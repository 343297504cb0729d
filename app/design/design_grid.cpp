#include "app/design/design_grid.h"

#include <algorithm>

namespace rirazovar {

double DesignGrid::cardHeight(const Row& row, const Spacing& spacing) const
{
    return row.previewHeight + 2 * spacing.ring + spacing.labelHeight;
}

DesignGrid DesignGrid::measure(QSizeF area, const std::vector<bool>& portrait, const Spacing& spacing,
                               DesignChoice::Aspect aspect)
{
    DesignGrid grid;
    const int columns = std::max(spacing.columns, 1);
    const auto count = static_cast<std::int64_t>(portrait.size());
    const bool allPortrait = !portrait.empty() && std::ranges::all_of(portrait, [](bool each) { return each; });

    // Rows of `columns`, the last one possibly shorter; a row holding a portrait design stands a long
    // edge high, a row of landscape designs less.
    std::vector<bool> rowHasPortrait;
    for (std::int64_t index = 0; index < count; ++index) {
        if (index % columns == 0) {
            grid.rows.emplace_back();
            rowHasPortrait.push_back(false);
        }
        grid.rows.back().designs.push_back(index);
        if (portrait[static_cast<std::size_t>(index)])
            rowHasPortrait.back() = true;
    }
    const auto rowCount = static_cast<double>(grid.rows.size());
    for (const bool tall : rowHasPortrait)
        grid.rowFactors += tall ? 1 : 1 / aspect.landscape;
    grid.rowFactors = std::max(grid.rowFactors, 0.5);

    grid.columnWidthBeforeFit = (area.width() - spacing.gap.width() * (columns - 1)) / columns;
    grid.widthFit = grid.columnWidthBeforeFit - 2 * spacing.ring;
    if (allPortrait)
        grid.widthFit /= aspect.portrait;
    grid.heightFit = (area.height() - (rowCount - 1) * spacing.gap.height() -
                      rowCount * (spacing.labelHeight + 2 * spacing.ring)) /
                     grid.rowFactors;
    grid.longEdge = std::max(std::min(grid.widthFit, grid.heightFit), smallestLongEdge);
    const double widest = allPortrait ? grid.longEdge * aspect.portrait : grid.longEdge;
    grid.columnWidth = std::max(grid.columnWidthBeforeFit, widest + 2 * spacing.ring);
    grid.portraitPreview = {grid.longEdge * aspect.portrait, grid.longEdge};
    grid.landscapePreview = {grid.longEdge, grid.longEdge / aspect.landscape};

    for (std::size_t row = 0; row < grid.rows.size(); ++row)
        grid.rows[row].previewHeight = rowHasPortrait[row] ? grid.longEdge : grid.longEdge / aspect.landscape;

    // Rows stacked, each a line of cards centred under the widest; the whole grid centred in the area.
    double gridWidth = 0;
    double gridHeight = 0;
    for (const Row& row : grid.rows) {
        const auto cards = static_cast<double>(row.designs.size());
        gridWidth = std::max(gridWidth, cards * grid.columnWidth + (cards - 1) * spacing.gap.width());
        gridHeight += grid.cardHeight(row, spacing);
    }
    gridHeight += std::max(rowCount - 1, 0.0) * spacing.gap.height();
    grid.cards.resize(portrait.size());
    double top = (area.height() - gridHeight) / 2;
    for (const Row& row : grid.rows) {
        const auto cards = static_cast<double>(row.designs.size());
        const double rowWidth = cards * grid.columnWidth + (cards - 1) * spacing.gap.width();
        double left = (area.width() - gridWidth) / 2 + (gridWidth - rowWidth) / 2;
        for (const std::int64_t index : row.designs) {
            grid.cards[static_cast<std::size_t>(index)] = QRectF(left, top, grid.columnWidth, grid.cardHeight(row, spacing));
            left += grid.columnWidth + spacing.gap.width();
        }
        top += grid.cardHeight(row, spacing) + spacing.gap.height();
    }
    return grid;
}

}  // namespace rirazovar
