#pragma once
// A card-like look for a button that is a choice: the size buttons that open a popover, and larger
// tiles elsewhere. The content (the button's label, or the widgets of a ContentButton, padded by the
// caller) is drawn in coral when chosen and in the primary colour otherwise, on a card with the
// caller's corner radius and a border inside its edge. No look of its own for hovering, pressing or
// being disabled; the card is the button's whole rectangle, so choosing never changes its size.
#include "app/studio/button_look.h"

namespace rirazovar {

class ChoiceTile : public ButtonLook {
    Q_OBJECT
public:
    struct Look {
        AdaptiveColour fill;
        AdaptiveColour content;
        AdaptiveColour border;
        double borderWidth = 1;  // drawn inside the edge
        double cornerRadius = 0;
    };
    [[nodiscard]] static Look lookFor(bool chosen, double cornerRadius);

    // Gives the button the look; a button that has a tile look keeps it, with these values.
    static ChoiceTile& apply(QAbstractButton& button, bool chosen, double cornerRadius);

    [[nodiscard]] bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);
    [[nodiscard]] double cornerRadius() const { return cornerRadius_; }
    void setCornerRadius(double radius);

    [[nodiscard]] Look look() const { return lookFor(chosen_, cornerRadius_); }
    [[nodiscard]] AdaptiveColour contentColour() const override { return look().content; }

protected:
    void paint(QPainter& painter) const override;

private:
    ChoiceTile(QAbstractButton& button, bool chosen, double cornerRadius);

    bool chosen_ = false;
    double cornerRadius_ = 0;
};

}  // namespace rirazovar
