#include "app/studio/drawer/lazy_grid.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QScrollBar>
#include <algorithm>
#include <cmath>

namespace rirazovar {

LazyGrid::LazyGrid(Columns columns, int spacing, QWidget* parent)
    : QWidget(parent), columns_(columns), spacing_(spacing)
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void LazyGrid::setCells(std::size_t count, CellMaker maker)
{
    for (auto& [index, made] : cells_)
        delete made.data();
    cells_.clear();
    count_ = count;
    maker_ = std::move(maker);
    updateGeometry();
    realize();
}

int LazyGrid::columnCount(int width) const
{
    if (columns_.count > 0)
        return columns_.count;
    const int fitting = (width + spacing_) / std::max(1, columns_.minimumWidth + spacing_);
    return std::max(1, fitting);
}

double LazyGrid::cellSide(int width) const
{
    const int columns = columnCount(width);
    const double side = static_cast<double>(width - (columns - 1) * spacing_) / columns;
    return std::max<double>(side, columns_.minimumWidth);
}

QWidget* LazyGrid::cell(std::size_t index) const
{
    const auto found = cells_.find(index);
    return found == cells_.end() ? nullptr : found->second.data();
}

int LazyGrid::heightForWidth(int width) const
{
    if (count_ == 0)
        return 0;
    const auto columns = static_cast<std::size_t>(columnCount(width));
    const auto rows = static_cast<int>((count_ + columns - 1) / columns);
    // Whole pixels up to the last row's bottom; a sum that lands on a whole number stays there.
    const double height = rows * cellSide(width) + (rows - 1) * spacing_;
    return static_cast<int>(std::ceil(height - 1e-6));
}

QSize LazyGrid::sizeHint() const
{
    const int columns = columns_.count > 0 ? columns_.count : 4;
    const int width = columns * std::max(columns_.minimumWidth, 56) + (columns - 1) * spacing_;
    return {width, heightForWidth(width)};
}

QSize LazyGrid::minimumSizeHint() const
{
    const int columns = columns_.count > 0 ? columns_.count : 1;
    const int width = columns * columns_.minimumWidth + (columns - 1) * spacing_;
    return {width, heightForWidth(width)};
}

void LazyGrid::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    realize();
}

void LazyGrid::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    watchScrollArea();
    realize();
}

void LazyGrid::moveEvent(QMoveEvent* event)
{
    QWidget::moveEvent(event);
    realize();
}

bool LazyGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (scrollArea_ && watched == scrollArea_->viewport() && event->type() == QEvent::Resize)
        realize();
    return false;
}

void LazyGrid::watchScrollArea()
{
    // The nearest scroll area whose viewport holds the grid: its scrolling moves the rows in view.
    for (QWidget* above = parentWidget(); above != nullptr; above = above->parentWidget()) {
        auto* area = qobject_cast<QAbstractScrollArea*>(above);
        if (area == nullptr || !area->viewport()->isAncestorOf(this))
            continue;
        if (area == scrollArea_)
            return;
        if (scrollArea_) {
            scrollArea_->viewport()->removeEventFilter(this);
            disconnect(scrollArea_->verticalScrollBar(), nullptr, this, nullptr);
        }
        scrollArea_ = area;
        area->viewport()->installEventFilter(this);
        connect(area->verticalScrollBar(), &QScrollBar::valueChanged, this, &LazyGrid::realize);
        return;
    }
}

QRect LazyGrid::visibleArea() const
{
    if (!scrollArea_)
        return rect();
    const QWidget* viewport = scrollArea_->viewport();
    return QRect(mapFrom(viewport, QPoint(0, 0)), viewport->size()).intersected(rect());
}

void LazyGrid::realize()
{
    const int width = this->width();
    const auto columns = static_cast<std::size_t>(columnCount(width));
    const double side = cellSide(width);
    const double pitch = side + spacing_;
    const QRect area = visibleArea();
    // The rows that reach into the visible area; none while the grid is hidden or has no room.
    std::size_t firstRow = 1, lastRow = 0;
    if (isVisible() && count_ > 0 && width > 0 && !area.isEmpty()) {
        const auto rows = (count_ + columns - 1) / columns;
        firstRow = static_cast<std::size_t>(std::max(0.0, std::floor(area.top() / pitch)));
        lastRow = std::min(rows - 1, static_cast<std::size_t>(std::max(0.0, std::floor(area.bottom() / pitch))));
    }
    for (auto at = cells_.begin(); at != cells_.end();) {
        const std::size_t row = at->first / columns;
        if (row < firstRow || row > lastRow || !at->second) {
            delete at->second.data();
            at = cells_.erase(at);
        } else {
            ++at;
        }
    }
    if (firstRow > lastRow || !maker_)
        return;
    for (std::size_t index = firstRow * columns; index < std::min(count_, (lastRow + 1) * columns); ++index) {
        QPointer<QWidget>& made = cells_[index];
        if (!made) {
            made = maker_(index, this);
            if (!made)
                continue;
            made->setParent(this);
        }
        const auto column = static_cast<double>(index % columns);
        const auto row = static_cast<double>(index / columns);
        const QRectF place(column * pitch, row * pitch, side, side);
        made->setGeometry(place.toRect());
        made->show();
    }
}

}  // namespace rirazovar
