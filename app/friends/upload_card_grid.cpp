#include "app/friends/upload_card_grid.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QStyle>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <algorithm>

#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"

namespace rirazovar {

class UploadCardDelegate : public QStyledItemDelegate {
public:
    explicit UploadCardDelegate(UploadCardGrid& grid) : QStyledItemDelegate(&grid), grid_(grid) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const QRectF card(QPointF(option.rect.topLeft()), QSizeF(grid_.cardWidth(), grid_.cardHeight(grid_.cardWidth())));
        const bool keyboard = option.state.testFlag(QStyle::State_HasFocus) && grid_.hasFocus();
        grid_.paintCard(*painter, index.row(), card, keyboard);
        if (keyboard) {
            painter->save();
            painter->setRenderHint(QPainter::Antialiasing);
            painter->setPen(QPen(keyboardFocusColour.resolved(), 2));
            painter->setBrush(Qt::NoBrush);
            painter->drawRoundedRect(card.adjusted(1, 1, -1, -1), 6, 6);
            painter->restore();
        }
    }

    // Every cell is one cell of the grid: the card and the gaps after it.
    [[nodiscard]] QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override
    {
        return grid_.gridSize();
    }

private:
    UploadCardGrid& grid_;
};

UploadCardGrid::UploadCardGrid(Columns columns, QWidget* parent) : QListView(parent), columns_(columns)
{
    setItemDelegate(new UploadCardDelegate(*this));
    setViewMode(QListView::ListMode);
    setFlow(QListView::LeftToRight);
    setWrapping(true);
    setResizeMode(QListView::Adjust);
    setUniformItemSizes(true);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setDragEnabled(false);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setMouseTracking(true);
    setFrameShape(QFrame::NoFrame);
    // A click does not take the keyboard: the cards are buttons, reached with Tab.
    setFocusPolicy(Qt::TabFocus);
    viewport()->setAutoFillBackground(false);
    setAutoFillBackground(false);
    repaintOnAppearance(viewport());
    // Each cell carries its gaps on its right and below: the margins there are that much narrower.
    setViewportMargins(columns_.margin, columns_.margin, std::max(0, columns_.margin - columns_.columnGap),
                       std::max(0, columns_.margin - columns_.rowGap));
}

void UploadCardGrid::relayOut()
{
    // The width the list lays its cells out in: the room inside the margins less a vertical scroll
    // bar's, which the list keeps free whether the bar shows or not. Sizing the cells for it keeps the
    // columns from changing as the bar comes and goes.
    int width = maximumViewportSize().width();
    if (style()->pixelMetric(QStyle::PM_ScrollView_ScrollBarOverlap, nullptr, verticalScrollBar()) == 0)
        width -= style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, verticalScrollBar());
    const int cell = columns_.minimumWidth + columns_.columnGap;
    // A row ends where its cells would reach the width: they must stay short of it.
    const int room = std::max(1, width - 1);
    columnCount_ = std::max(1, room / std::max(1, cell));
    const int cellWidth = std::max(cell, room / columnCount_);
    cardWidth_ = cellWidth - columns_.columnGap;
    const QSize size(cellWidth, cardHeight(cardWidth_) + columns_.rowGap);
    if (size != gridSize())
        setGridSize(size);
}

QRect UploadCardGrid::cardRect(int row) const
{
    const QRect cell = visualRect(model() != nullptr ? model()->index(row, 0) : QModelIndex());
    if (!cell.isValid())
        return {};
    return {cell.topLeft(), QSize(cardWidth_, cardHeight(cardWidth_))};
}

std::optional<int> UploadCardGrid::cardAt(const QPoint& position) const
{
    const QModelIndex index = indexAt(position);
    if (!index.isValid() || !cardRect(index.row()).contains(position))
        return std::nullopt;
    return index.row();
}

bool UploadCardGrid::isRowEnabled(int row) const
{
    return model() != nullptr && model()->flags(model()->index(row, 0)).testFlag(Qt::ItemIsEnabled);
}

void UploadCardGrid::resizeEvent(QResizeEvent* event)
{
    relayOut();
    QListView::resizeEvent(event);
}

void UploadCardGrid::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mousePressEvent(event);
        return;
    }
    const auto row = cardAt(event->position().toPoint());
    pressed_ = row && isRowEnabled(*row) ? row : std::nullopt;
    if (pressed_)
        viewport()->update(cardRect(*pressed_));
    event->accept();
}

void UploadCardGrid::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second click of a double click is a click of its own.
    mousePressEvent(event);
}

void UploadCardGrid::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton) {
        QListView::mouseReleaseEvent(event);
        return;
    }
    event->accept();
    const auto pressed = std::exchange(pressed_, std::nullopt);
    if (!pressed)
        return;
    viewport()->update(cardRect(*pressed));
    const QPoint position = event->position().toPoint();
    if (cardAt(position) == pressed && isRowEnabled(*pressed))
        emit cardClicked(*pressed, position);
}

void UploadCardGrid::mouseMoveEvent(QMouseEvent* event)
{
    pointer_ = event->position().toPoint();
    pointerMoved();
    event->accept();
}

void UploadCardGrid::keyPressEvent(QKeyEvent* event)
{
    const bool activates = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter || event->key() == Qt::Key_Space;
    if (activates && currentIndex().isValid() && event->modifiers() == Qt::NoModifier) {
        if (isRowEnabled(currentIndex().row()))
            emit cardActivated(currentIndex().row());
        event->accept();
        return;
    }
    QListView::keyPressEvent(event);
}

bool UploadCardGrid::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::Leave && pointer_) {
        pointer_.reset();
        pointerMoved();
    }
    return QListView::viewportEvent(event);
}

}  // namespace rirazovar
