#pragma once
// What the studio's button looks share: a look painted over a Qt button in place of the button's own
// drawing, the label colour handed to the button's contents (a mark, a label) through its palette, and
// the pointer's hovering followed. A button has at most one look, which lives as long as the button.
#include <QAbstractButton>
#include <QObject>

#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"

class QPainter;

namespace rirazovar {

class ButtonLook : public QObject {
    Q_OBJECT
public:
    [[nodiscard]] QAbstractButton& button() const { return button_; }
    [[nodiscard]] bool isHovering() const { return hovering_; }
    [[nodiscard]] ButtonState state() const { return {button_.isEnabled(), button_.isDown(), hovering_}; }
    // The colour the label and the button's contents are drawn in now.
    [[nodiscard]] virtual AdaptiveColour contentColour() const = 0;

    // The look the button has; none when it has none.
    [[nodiscard]] static ButtonLook* of(const QAbstractButton& button);

protected:
    // Becomes the button's look, in place of the one it had.
    explicit ButtonLook(QAbstractButton& button);
    // Paints the whole button.
    virtual void paint(QPainter& painter) const = 0;
    // After a change of what the look shows: the contents' colour again, and a repaint.
    void refresh();

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QAbstractButton& button_;
    bool hovering_ = false;
};

// A button whose content is widgets of its caller, laid out by its layout (a mark beside a text, a
// photograph): sized by that layout and drawn only by its look (a ChoiceStyle, a ChoiceTile). Its
// contents let the pointer through, so a press anywhere on it is the button's.
class ContentButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit ContentButton(QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void childEvent(QChildEvent* event) override;
};

}  // namespace rirazovar
