#pragma once
// One round colour choice of the look page: a 42-point disc filled with a colour or the wheel of hues,
// ringed in coral when it is the chosen one, outlined dashed while it cannot be chosen yet, and its
// title below (two lines at most when it has a space, else one). It takes at least the width its title
// needs at its full size, with a little room on either side so that titles never run into each other;
// only a place of a fixed width too narrow for that shrinks a title, a little. At least 44 points wide,
// it takes the width it is given; a click anywhere on it is the swatch's.
//
// The chosen state comes from the page; a click never changes it (it shows as the button's checked
// state, which assistive technology reads as selected). The title is the accessible name.
#include <QAbstractButton>
#include <QBrush>
#include <QString>

namespace rirazovar {

class MakerSwatch : public QAbstractButton {
    Q_OBJECT
public:
    static constexpr int discSize = 42;
    static constexpr int minimumWidth = 44;
    static constexpr int titleMargin = 1;  // kept free of the title on either side

    MakerSwatch(const QBrush& fill, const QString& title, bool chosen, bool dashed, QWidget* parent = nullptr);

    [[nodiscard]] const QBrush& fill() const { return fill_; }
    [[nodiscard]] QString title() const { return text(); }
    [[nodiscard]] bool isChosen() const { return isChecked(); }
    [[nodiscard]] bool isDashed() const { return dashed_; }

    void setFill(const QBrush& fill);
    void setTitle(const QString& title);
    void setChosen(bool chosen);
    void setDashed(bool dashed);

    // At least 44 points wide, and as wide as its title at its full size on the lines it may take, with
    // the room beside it: the least it is given in a row of equal shares.
    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;
    // The title's font: 11 points, semibold when chosen.
    [[nodiscard]] QFont titleFont() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void nextCheckState() override {}

private:
    [[nodiscard]] int titleLines() const;
    // The narrowest width its title fits at its full size, in its weight now.
    [[nodiscard]] double titleWidth() const;

    QBrush fill_;
    bool dashed_ = false;
};

}  // namespace rirazovar
