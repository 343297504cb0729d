#include "app/storefront/check_row.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <cmath>

#include "app/ordering/order_text.h"
#include "app/studio/sidebar/sidebar_glyph.h"

namespace rirazovar {

CheckRow::CheckRow(const QString& text, const QFont& font, AdaptiveColour colour, double markPoints,
                   AdaptiveColour markColour, QWidget* parent)
    : QWidget(parent), label_(orderText(text, font, colour, this))
{
    setAccessibleName(text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(spacing);
    // The mark's frame is as high as the text's first line, so that the two stand centred on each other.
    const int line = QFontMetrics(font).height();
    const int side = static_cast<int>(std::ceil(markPoints)) + 2;
    auto* mark = new SidebarGlyph("checkmark", markPoints, markColour, QSize(side, line), this);
    mark->setObjectName(QStringLiteral("checkmark"));
    row->addWidget(mark, 0, Qt::AlignTop);
    row->addWidget(label_, 1);
}

}  // namespace rirazovar
