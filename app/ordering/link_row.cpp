#include "app/ordering/link_row.h"

#include <algorithm>

namespace rirazovar {

MakerFlow::Arrangement LinkRow::arrangeLinks(std::span<const QSize> sizes, std::optional<int> width)
{
    int rowWidth = 0;
    for (const QSize& size : sizes)
        rowWidth += size.width();
    if (!sizes.empty())
        rowWidth += rowSpacing * static_cast<int>(sizes.size() - 1);
    if (!width || rowWidth <= *width)
        return arrange(sizes, std::nullopt, rowSpacing);

    Arrangement column;
    int y = 0;
    int widest = 0;
    for (const QSize& size : sizes) {
        column.frames.emplace_back(QPoint(0, y), size);
        y += size.height();
        widest = std::max(widest, size.width());
    }
    column.size = QSize(std::max(*width, widest), y);
    return column;
}

LinkRow::LinkRow(QWidget* parent) : MakerFlow(rowSpacing, parent) {}

std::vector<QLayoutItem*> LinkRow::shownLinks() const
{
    std::vector<QLayoutItem*> shown;
    for (int index = 0; index < count(); ++index)
        if (QLayoutItem* item = itemAt(index); !item->isEmpty())
            shown.push_back(item);
    return shown;
}

std::vector<QSize> LinkRow::sizes() const
{
    std::vector<QSize> sizes;
    for (const QLayoutItem* item : shownLinks())
        sizes.push_back(item->sizeHint());
    return sizes;
}

int LinkRow::heightForWidth(int width) const
{
    const std::vector<QSize> list = sizes();
    return arrangeLinks(list, width).size.height();
}

QSize LinkRow::sizeHint() const
{
    const std::vector<QSize> list = sizes();
    return arrangeLinks(list, std::nullopt).size;
}

QSize LinkRow::minimumSize() const
{
    const std::vector<QSize> list = sizes();
    return arrangeLinks(list, 0).size;
}

void LinkRow::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const std::vector<QLayoutItem*> shown = shownLinks();
    const std::vector<QSize> list = sizes();
    const Arrangement arrangement = arrangeLinks(list, rect.width());
    for (std::size_t index = 0; index < shown.size(); ++index)
        shown[index]->setGeometry(arrangement.frames[index].translated(rect.topLeft()));
}

}  // namespace rirazovar
