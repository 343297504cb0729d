#pragma once
// A grid of square cells that makes only the cells of the rows in view: inside a scroll area, the rows
// the area's viewport shows; elsewhere, all of them. Cells are made by the caller's maker when their row
// comes into view and go when it leaves, so a long grid of images reads only what the user can see.
// The grid takes the height its rows need at its width (height for width).
#include <QPointer>
#include <QWidget>
#include <cstddef>
#include <functional>
#include <map>

class QAbstractScrollArea;

namespace rirazovar {

class LazyGrid : public QWidget {
    Q_OBJECT
public:
    // How many columns the grid has: a fixed count (each column at least minimumWidth wide), or as many
    // as fit with each at least minimumWidth wide (count 0). The columns share the width equally.
    struct Columns {
        int count = 0;
        int minimumWidth = 10;
    };
    // Makes the cell at the index, a child of the grid.
    using CellMaker = std::function<QWidget*(std::size_t index, QWidget* grid)>;

    LazyGrid(Columns columns, int spacing, QWidget* parent = nullptr);

    // Another set of cells: the cells made so far go, and the rows in view are made anew.
    void setCells(std::size_t count, CellMaker maker);
    [[nodiscard]] std::size_t cellCount() const { return count_; }
    // The columns at a width, and the side of a cell there.
    [[nodiscard]] int columnCount(int width) const;
    [[nodiscard]] double cellSide(int width) const;
    // The cell at the index while its row is in view; nullptr otherwise.
    [[nodiscard]] QWidget* cell(std::size_t index) const;
    // The number of cells made now.
    [[nodiscard]] std::size_t madeCount() const { return cells_.size(); }

    [[nodiscard]] bool hasHeightForWidth() const override { return true; }
    [[nodiscard]] int heightForWidth(int width) const override;
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes the cells of the rows in view, places them, and lets the others go.
    void realize();
    void watchScrollArea();
    [[nodiscard]] QRect visibleArea() const;

    Columns columns_;
    int spacing_;
    std::size_t count_ = 0;
    CellMaker maker_;
    std::map<std::size_t, QPointer<QWidget>> cells_;
    QPointer<QAbstractScrollArea> scrollArea_;
};

}  // namespace rirazovar
