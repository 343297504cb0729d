#pragma once
// The look of the studio's choice and command buttons, given to any Qt button: the studio's quiet
// button (a card with a hairline border, tinted under the pointer and while pressed). A choice shows
// whether it is the chosen one (its label and a thicker border in coral); a command never does. The
// button keeps the size the desktop style gives a button with its label.
#include "app/look/studio_buttons.h"
#include "app/studio/button_look.h"

namespace rirazovar {

// One of several choices: paper system, orientation, mosaic type, density, the maker's and the print
// order's choices.
class ChoiceStyle : public ButtonLook {
    Q_OBJECT
public:
    // Gives the button the look, chosen or not; a button that has a choice look keeps it, now chosen
    // or not.
    static ChoiceStyle& apply(QAbstractButton& button, bool chosen);

    [[nodiscard]] bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);

    // What the button shows now.
    [[nodiscard]] StudioQuietButton::Look look() const { return StudioQuietButton::lookFor(state(), chosen_); }
    [[nodiscard]] AdaptiveColour contentColour() const override { return look().label; }

protected:
    void paint(QPainter& painter) const override;

private:
    ChoiceStyle(QAbstractButton& button, bool chosen);

    bool chosen_ = false;
};

// A button that runs a command ("Order Printed Artwork…", the print and download buttons): an
// unchosen choice's look.
class CommandStyle : public ButtonLook {
    Q_OBJECT
public:
    static CommandStyle& apply(QAbstractButton& button);

    [[nodiscard]] StudioQuietButton::Look look() const { return StudioQuietButton::lookFor(state(), false); }
    [[nodiscard]] AdaptiveColour contentColour() const override { return look().label; }

protected:
    void paint(QPainter& painter) const override;

private:
    explicit CommandStyle(QAbstractButton& button);
};

}  // namespace rirazovar
