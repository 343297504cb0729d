#pragma once
// The studio's buttons: the coral filled button, the quiet button that can also show a chosen state,
// the inline text link, and the checkbox. Each takes the size the desktop style gives a push button
// (or a checkbox) for its label, and paints its own fill, border and label from the studio's colours.
#include <QAbstractButton>
#include <QCheckBox>
#include <QPushButton>
#include <vector>

class QPainter;

#include "app/look/studio_palette.h"

namespace rirazovar {

// What a button's look depends on besides its kind.
struct ButtonState {
    bool enabled = true;
    bool pressed = false;
    bool hovering = false;
};

// The corner radius of the studio's boxed buttons: rounded rectangles at every size.
inline constexpr double studioButtonCornerRadius = 6;
// The room between a boxed button's label and each end of its shape.
inline constexpr int studioButtonPadding = 14;

// A boxed button's width for its label: the label as paintButtonLabel lays it out (the icon, a gap of
// 4 when there is text too, the text) with the padding on both sides; at least `styleWidth`, the
// desktop style's own, which leaves the label little room.
[[nodiscard]] int studioButtonWidth(const QAbstractButton& button, int styleWidth);
// The style that sizes a Qt push button by studioButtonWidth and the desktop style's height. A look
// that paints a push button as the studio's own (a choice, a command) gives it this style; it draws
// nothing the look does not paint over. One for the application.
[[nodiscard]] QStyle* studioButtonSizing();

// A Qt button that follows the pointer entering and leaving it, and repaints when it does.
template <typename Button>
class HoverFollowing : public Button {
public:
    using Button::Button;

    [[nodiscard]] bool isHovering() const { return hovering_; }
    [[nodiscard]] ButtonState state() const { return {this->isEnabled(), this->isDown(), hovering_}; }

protected:
    void enterEvent(QEnterEvent* event) override
    {
        hovering_ = true;
        this->update();
        Button::enterEvent(event);
    }
    void leaveEvent(QEvent* event) override
    {
        hovering_ = false;
        this->update();
        Button::leaveEvent(event);
    }
    // For a button that asks where the pointer is itself (a disabled one is told of no moves); repaints
    // when that changes.
    void setHovering(bool hovering)
    {
        if (hovering == hovering_)
            return;
        hovering_ = hovering;
        this->update();
    }

private:
    bool hovering_ = false;
};

class StudioFilledButton : public HoverFollowing<QPushButton> {
    Q_OBJECT
public:
    struct Look {
        AdaptiveColour fill;
        AdaptiveColour label;
    };
    // Disabled wins over pressed, pressed over hovering.
    [[nodiscard]] static Look lookFor(ButtonState state);

    // The room between the label and each rounded end of the fill.
    static constexpr int horizontalPadding = studioButtonPadding;

    explicit StudioFilledButton(const QString& text, QWidget* parent = nullptr);

    // Whether the icon follows the text, as an arrow on a button that goes on does.
    [[nodiscard]] bool iconAfterText() const { return iconAfterText_; }
    void setIconAfterText(bool after);

    // The desktop style's height, and at least the label and the padding on both sides as its width:
    // the fill reaches the edges, so the style's narrow margins would leave the text at the ends.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool iconAfterText_ = false;
};

class StudioQuietButton : public HoverFollowing<QPushButton> {
    Q_OBJECT
    Q_PROPERTY(bool chosen READ isChosen WRITE setChosen)
public:
    // The larger capsule shape of newer desktops never applies here.
    static constexpr bool usesCapsule = false;

    struct Look {
        AdaptiveColour fill;       // the card under everything
        double tintOpacity = 0;    // the primary label colour over the fill: pressed or hovering
        AdaptiveColour label;
        AdaptiveColour border;
        double borderWidth = 1;    // drawn inside the edge
    };
    [[nodiscard]] static Look lookFor(ButtonState state, bool chosen);

    explicit StudioQuietButton(const QString& text, bool chosen = false, QWidget* parent = nullptr);

    [[nodiscard]] bool isChosen() const { return chosen_; }
    void setChosen(bool chosen);

    // As the filled button: the desktop style's height, and room beside the label.
    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool chosen_ = false;
};

// Paints a button in the quiet look over its whole rectangle: the card, the tint, the label (icon and
// text), the border inside the edge and the keyboard focus. StudioQuietButton paints itself with it, and
// the studio's choice and command looks paint any Qt button with it.
void paintQuietButton(QPainter& painter, const QAbstractButton& button, const StudioQuietButton::Look& look);
// A button's label centred in the area in one colour: its icon (an icon of the studio's system images
// drawn in that colour too) and its text, elided when the area is narrower. The icon goes before the
// text, or after it ("Next: the occasion →").
void paintButtonLabel(QPainter& painter, const QAbstractButton& button, const QRectF& area, const QColor& colour,
                      bool iconAfterText = false);
// The colour of the keyboard focus rings the studio paints.
inline constexpr AdaptiveColour keyboardFocusColour = StudioPalette::blue.withOpacity(0.7);
// The keyboard focus round a shape, when the widget has the focus and it came by keyboard.
void paintKeyboardFocus(QPainter& painter, const QWidget& widget, const QRectF& shape, double radius);

// A segmented switch: the track (a card with a hairline edge and a thin line between two segments that
// are not chosen), and each segment inside it, inset from the track's edge: the chosen one on the
// studio's blue, the others tinted under the pointer, the label centred and elided.
void paintSegmentTrack(QPainter& painter, const QWidget& track, double radius,
                       const std::vector<QAbstractButton*>& segments);
void paintSegment(QPainter& painter, const QAbstractButton& segment, double trackRadius, double inset);

// An inline text link: coral ink, underlined under the pointer, fainter while pressed; the pointer
// becomes a pointing hand over it.
class StudioLink : public HoverFollowing<QAbstractButton> {
    Q_OBJECT
public:
    struct Look {
        AdaptiveColour colour;
        bool underlined = false;
        double opacity = 1;
    };
    [[nodiscard]] static Look lookFor(ButtonState state);

    explicit StudioLink(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// The desktop's checkbox with the studio's blue as its tint: a checked box is filled blue with a white
// check mark.
class StudioCheckbox : public QCheckBox {
    Q_OBJECT
public:
    explicit StudioCheckbox(const QString& text, QWidget* parent = nullptr);

    static constexpr AdaptiveColour tint = StudioPalette::blue;

protected:
    void paintEvent(QPaintEvent* event) override;
};

}  // namespace rirazovar
