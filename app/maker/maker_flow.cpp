#include "app/maker/maker_flow.h"

#include <QWidget>
#include <algorithm>

namespace rirazovar {

MakerFlow::Arrangement MakerFlow::arrange(std::span<const QSize> sizes, std::optional<int> width, int spacing)
{
    Arrangement arrangement;
    arrangement.frames.reserve(sizes.size());
    int x = 0;
    int y = 0;
    int lineHeight = 0;
    int widest = 0;
    for (const QSize& size : sizes) {
        if (width && x > 0 && x + size.width() > *width) {
            y += lineHeight + spacing;
            x = 0;
            lineHeight = 0;
        }
        arrangement.frames.emplace_back(QPoint(x, y), size);
        x += size.width() + spacing;
        lineHeight = std::max(lineHeight, size.height());
        widest = std::max(widest, x - spacing);
    }
    arrangement.size = QSize(width.value_or(widest), y + lineHeight);
    return arrangement;
}

MakerFlow::MakerFlow(int spacing, QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(spacing);
}

MakerFlow::~MakerFlow()
{
    while (QLayoutItem* item = takeAt(0))
        delete item;
}

void MakerFlow::addItem(QLayoutItem* item) { items_.append(item); }

int MakerFlow::count() const { return static_cast<int>(items_.size()); }

QLayoutItem* MakerFlow::itemAt(int index) const
{
    return index >= 0 && index < items_.size() ? items_.at(index) : nullptr;
}

QLayoutItem* MakerFlow::takeAt(int index)
{
    return index >= 0 && index < items_.size() ? items_.takeAt(index) : nullptr;
}

Qt::Orientations MakerFlow::expandingDirections() const { return {}; }

std::vector<QLayoutItem*> MakerFlow::shownItems() const
{
    std::vector<QLayoutItem*> shown;
    for (QLayoutItem* item : items_)
        if (!item->isEmpty())
            shown.push_back(item);
    return shown;
}

MakerFlow::Arrangement MakerFlow::arranged(std::optional<int> width) const
{
    std::vector<QSize> sizes;
    for (const QLayoutItem* item : shownItems())
        sizes.push_back(item->sizeHint());
    const QMargins margins = contentsMargins();
    if (width)
        *width = std::max(0, *width - margins.left() - margins.right());
    Arrangement arrangement = arrange(sizes, width, spacing());
    arrangement.size += QSize(margins.left() + margins.right(), margins.top() + margins.bottom());
    return arrangement;
}

int MakerFlow::heightForWidth(int width) const { return arranged(width).size.height(); }

QSize MakerFlow::sizeHint() const { return arranged(std::nullopt).size; }

QSize MakerFlow::minimumSize() const
{
    int widest = 0;
    for (const QLayoutItem* item : shownItems())
        widest = std::max(widest, item->sizeHint().width());
    const QMargins margins = contentsMargins();
    const int width = widest + margins.left() + margins.right();
    return {width, heightForWidth(width)};
}

void MakerFlow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QRect area = rect.marginsRemoved(contentsMargins());
    const std::vector<QLayoutItem*> shown = shownItems();
    std::vector<QSize> sizes;
    for (const QLayoutItem* item : shown)
        sizes.push_back(item->sizeHint());
    const Arrangement arrangement = arrange(sizes, area.width(), spacing());
    for (std::size_t index = 0; index < shown.size(); ++index)
        shown[index]->setGeometry(arrangement.frames[index].translated(area.topLeft()));
}

}  // namespace rirazovar
