#include "app/studio/six_tile_mark.h"

#include <QPainter>
#include <algorithm>

#include "app/look/appearance.h"
#include "app/look/brand_marks.h"
#include "app/studio/decorative.h"

namespace rirazovar {

std::array<SixTileMark::Tile, 6> SixTileMark::tiles(QSizeF frame)
{
    const AdaptiveColour colours[6] = {StudioPalette::night, BrandMark::coralTile, BrandMark::butterTile,
                                       BrandMark::butterTile, BrandMark::deepTile, StudioPalette::night};
    const double width = frame.width();
    const double height = frame.height();
    const double gap = 0.08 * width;
    const double tileWidth = (width - 2 * gap) / 3;
    const double tileHeight = (height - gap) / 2;
    const double radius = 0.18 * std::min(tileWidth, tileHeight);
    std::array<Tile, 6> result;
    for (int i = 0; i < 6; ++i) {
        const int column = i % 3;
        const int row = i / 3;
        result[static_cast<std::size_t>(i)] = {
            QRectF(column * (tileWidth + gap), row * (tileHeight + gap), tileWidth, tileHeight), radius, colours[i]};
    }
    return result;
}

SixTileMark::SixTileMark(QWidget* parent) : QWidget(parent)
{
    setAttribute(Qt::WA_TransparentForMouseEvents);
    markDecorative(*this);
    repaintOnAppearance(this);
}

void SixTileMark::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    for (const Tile& tile : tiles(size())) {
        // A frame too small for tiles (zero, or narrower than its gaps) draws nothing.
        if (tile.rect.width() <= 0 || tile.rect.height() <= 0)
            continue;
        painter.setBrush(tile.colour.resolved());
        painter.drawRoundedRect(tile.rect, tile.cornerRadius, tile.cornerRadius);
    }
}

}  // namespace rirazovar
