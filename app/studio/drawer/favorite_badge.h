#pragma once
// The small heart laid over the thumbnail of a favourite photo: a white heart on a dark translucent
// disc, in the thumbnail's top-trailing corner. Its accessible name is "Favorite".
#include <QPointF>
#include <QWidget>

#include "app/look/studio_palette.h"

class QPainter;

namespace rirazovar {

class FavoriteBadge : public QWidget {
    Q_OBJECT
public:
    static constexpr double heartSize = 9;    // the heart, in points
    static constexpr double discPadding = 4;  // round the heart, inside the disc
    static constexpr double margin = 3;       // round the disc
    static constexpr int side = static_cast<int>(2 * margin + 2 * discPadding + heartSize);
    static constexpr AdaptiveColour heart = fixedColour(0xFFFFFF);
    static constexpr AdaptiveColour disc = fixedColour(0x000000).withOpacity(0.45);

    // Over the thumbnail (its parent) in the thumbnail's top-trailing corner, kept there as the
    // thumbnail changes size; without a parent its caller places it.
    explicit FavoriteBadge(QWidget* thumbnail = nullptr);

    [[nodiscard]] QSize sizeHint() const override { return {side, side}; }

    // The badge drawn without a widget (a cell of a grid), its margin included, from its top-left
    // corner, on a device of that pixel ratio.
    static void paint(QPainter& painter, QPointF topLeft, double devicePixelRatio);

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rirazovar
