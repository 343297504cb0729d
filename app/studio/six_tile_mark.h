#pragma once
// The picture of the design ideas button: six rounded tiles in two rows of three over the whole frame,
// in the brand's tile colours (night, coral, butter above; butter, deep, night below). Decorative.
#include <QRectF>
#include <QWidget>
#include <array>

#include "app/look/studio_palette.h"

namespace rirazovar {

class SixTileMark : public QWidget {
    Q_OBJECT
public:
    struct Tile {
        QRectF rect;
        double cornerRadius = 0;
        AdaptiveColour colour;
    };
    // The tiles in a frame of w × h: gap g = 0.08 w between columns and rows, tiles (w − 2g) / 3 by
    // (h − g) / 2, corners 0.18 of the shorter tile side; tile i in column i mod 3, row i / 3.
    [[nodiscard]] static std::array<Tile, 6> tiles(QSizeF frame);

    explicit SixTileMark(QWidget* parent = nullptr);

    // The design ideas button's frame.
    [[nodiscard]] QSize sizeHint() const override { return {34, 24}; }

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rirazovar
