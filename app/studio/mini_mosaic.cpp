#include "app/studio/mini_mosaic.h"

#include <QPainter>
#include <algorithm>

#include "app/studio/decorative.h"

namespace rirazovar {

MiniMosaic::Grid MiniMosaic::grid(int cells)
{
    Grid grid;
    if (cells <= 0)
        return grid;
    const double cellSide = (side - gap * (cells - 1)) / cells;
    if (cellSide <= 0)
        return grid;
    grid.cellSide = cellSide;
    grid.cornerRadius = std::min(0.25 * cellSide, 2.0);
    // n cells and n − 1 gaps fill the square exactly, so the grid starts at its corner.
    grid.cells.reserve(static_cast<std::size_t>(cells) * static_cast<std::size_t>(cells));
    for (int row = 0; row < cells; ++row) {
        for (int column = 0; column < cells; ++column)
            grid.cells.emplace_back(column * (cellSide + gap), row * (cellSide + gap), cellSide, cellSide);
    }
    return grid;
}

MiniMosaic::MiniMosaic(int cells, QWidget* parent) : QWidget(parent), cells_(cells)
{
    setFixedSize(static_cast<int>(side), static_cast<int>(side));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    markDecorative(*this);
}

void MiniMosaic::setCells(int cells)
{
    if (cells_ == cells)
        return;
    cells_ = cells;
    update();
}

void MiniMosaic::paintEvent(QPaintEvent*)
{
    const Grid grid = MiniMosaic::grid(cells_);
    if (grid.cells.empty())
        return;
    QColor colour = palette().color(QPalette::WindowText);
    colour.setAlphaF(colour.alphaF() * opacity);
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    for (const QRectF& cell : grid.cells)
        painter.drawRoundedRect(cell, grid.cornerRadius, grid.cornerRadius);
}

}  // namespace rirazovar
