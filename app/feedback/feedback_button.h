#pragma once
// The small gold pill with a speech bubble and the word "Feedback" at the end of the window's header.
// Pressing it opens the feedback form, which then hangs from the pill (unless the centre shows it in its
// panel). When the pill first comes on screen it starts the feedback centre's background duties and its
// one-time cue: while the centre cues, the pill glows and, unless the desktop asks for less motion, hops
// up and springs back.
//
// The glow reaches beyond the pill, so the button is larger than the pill it draws: it leaves the glow
// room on every side, and only the pill answers the pointer.
#include <QAbstractButton>
#include <QImage>
#include <QPixmap>
#include <QPointer>
#include <array>
#include <functional>

class QPropertyAnimation;

namespace rirazovar {

class FeedbackCenter;
class SidebarPopover;

// Reports whether a button is held down into its owner's flag as that changes, so that the owner draws
// its own pressed look. The button has it follow after each event it handles: a press let go off the
// button ends the hold without a signal.
class FeedbackPressStyle {
public:
    FeedbackPressStyle(const QAbstractButton& button, std::function<void(bool)> pressed);

    // Writes the flag when the button's hold changed since the last time.
    void follow();

private:
    const QAbstractButton& button_;
    std::function<void(bool)> pressed_;
    bool reported_ = false;
};

class FeedbackButton : public QAbstractButton {
    Q_OBJECT
    Q_PROPERTY(double lift READ lift WRITE setLift)
    Q_PROPERTY(double hoverLevel READ hoverLevel WRITE setHoverLevel)
    Q_PROPERTY(double glowLevel READ glowLevel WRITE setGlowLevel)
public:
    // The label's size, and the pill's room round it.
    static constexpr double fontSize = 12;
    static constexpr double iconSize = 12;
    static constexpr double horizontalPadding = 11;
    static constexpr double verticalPadding = 4;
    // The glow's room round the pill: the trailing room is the header's 12 points to the window's edge.
    static constexpr int glowRoomX = 12;
    static constexpr int glowRoomY = 10;

    // The veil of the label colour over the pill.
    static constexpr double pressedVeil = 0.12;
    static constexpr double hoverVeil = 0.06;
    static constexpr double outlineOpacity = 0.14;
    static constexpr double outlineWidth = 0.5;
    // The cue's two glows of the pill's gold, at full strength.
    struct Glow {
        double opacity;
        double blur;
    };
    static constexpr std::array<Glow, 2> glows{{{0.95, 6}, {0.7, 14}}};

    // Motion: the veil follows the pointer in 0.12 s, the glow fades in and out in 0.6 s; the cue's hop
    // goes 3 points up in 0.16 s and springs back with a response of 0.35 s and a damping of 0.45.
    static constexpr int hoverMilliseconds = 120;
    static constexpr int glowMilliseconds = 600;
    static constexpr double hop = 3;
    static constexpr int hopMilliseconds = 160;
    static constexpr double springResponse = 0.35;
    static constexpr double springDamping = 0.45;

    explicit FeedbackButton(FeedbackCenter& center, QWidget* parent = nullptr);
    ~FeedbackButton() override;

    // The veil's opacity: pressed wins over hovering; `hovering` is the share of the hover veil shown.
    [[nodiscard]] static double veilOpacity(bool pressed, double hovering);
    // The spring back as an easing curve over springDuration(): from 0 at the start, overshooting, to 1.
    [[nodiscard]] static double springProgress(double progress);
    [[nodiscard]] static int springMilliseconds();

    // The pill at rest, in the button's coordinates; the lift moves it up and down.
    [[nodiscard]] QRectF pill() const;
    [[nodiscard]] bool isHovering() const { return hovering_; }
    [[nodiscard]] bool isPressed() const { return pressed_; }
    // The pill's vertical offset in points; negative is up.
    [[nodiscard]] double lift() const { return lift_; }
    void setLift(double lift);
    // How much of the hover veil and of the glows shows, 0 to 1.
    [[nodiscard]] double hoverLevel() const { return hoverLevel_; }
    void setHoverLevel(double level);
    [[nodiscard]] double glowLevel() const { return glowLevel_; }
    void setGlowLevel(double level);
    // The veil drawn now.
    [[nodiscard]] double veil() const { return veilOpacity(pressed_, hoverLevel_); }
    // The form hanging from the pill; none while it is not shown.
    [[nodiscard]] QWidget* popover() const;

    [[nodiscard]] QSize sizeHint() const override;
    [[nodiscard]] QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    [[nodiscard]] bool hitButton(const QPoint& position) const override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    [[nodiscard]] QFont labelFont() const;
    [[nodiscard]] QSizeF pillSize() const;
    [[nodiscard]] bool onPill(QPointF position) const;
    void setHovering(bool hovering);
    void followCue();
    void followPopover();
    void animate(QPropertyAnimation* animation, double to, int milliseconds);
    // The glow images for the pill's size at a pixel ratio, made once for each.
    void makeGlows(double ratio);

    FeedbackCenter& center_;
    // Made before anything that sends the button events (its animations, as they become its children).
    FeedbackPressStyle pressStyle_;
    bool hovering_ = false;
    bool pressed_ = false;
    double lift_ = 0;
    double hoverLevel_ = 0;
    double glowLevel_ = 0;
    QPropertyAnimation* hoverAnimation_;
    QPropertyAnimation* glowAnimation_;
    QPropertyAnimation* liftAnimation_;
    QPixmap bubble_;  // the speech bubble at the last pixel ratio drawn at
    std::array<QImage, 2> glowImages_;
    QSizeF glowsFor_;
    double glowsRatio_ = 0;
    QPointer<SidebarPopover> popover_;
};

}  // namespace rirazovar
