#pragma once
// The picture of a density choice: an n × n grid of small rounded cells in a 22-point square, drawn in
// the text colour it inherits (inside a choice button: the button's label colour, coral when chosen) at
// 75 % opacity. Decorative: the button's text names the choice.
#include <QRectF>
#include <QWidget>
#include <vector>

namespace rirazovar {

class MiniMosaic : public QWidget {
    Q_OBJECT
public:
    static constexpr double side = 22;
    static constexpr double gap = 1.5;
    static constexpr double opacity = 0.75;

    struct Grid {
        double cellSide = 0;
        double cornerRadius = 0;
        std::vector<QRectF> cells;  // row by row, in the 22 × 22 square
    };
    // The cells for n per row and column: side s = (22 − 1.5 (n − 1)) / n, corner radius min(s / 4, 2).
    // None for 0, for a negative n, and for so many cells that none would show.
    [[nodiscard]] static Grid grid(int cells);

    explicit MiniMosaic(int cells, QWidget* parent = nullptr);

    [[nodiscard]] int cells() const { return cells_; }
    void setCells(int cells);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int cells_ = 0;
};

}  // namespace rirazovar
