#pragma once
// The short text beside an unavailable action that says why it is unavailable. Pressing the action
// emphasises it: the weight turns semibold at once and the colour eases to coral over 0.15 s, and
// back again.
#include <QLabel>
#include <QVariantAnimation>

namespace rirazovar {

class DisabledReason : public QLabel {
    Q_OBJECT
public:
    static constexpr int easeMilliseconds = 150;

    explicit DisabledReason(const QString& text, QWidget* parent = nullptr);

    [[nodiscard]] bool isPressed() const { return pressed_; }
    void setPressed(bool pressed);

    // How far the colour has eased towards the emphasised one: 0 at rest, 1 pressed.
    [[nodiscard]] double emphasis() const { return emphasis_; }
    // The text colour drawn now.
    [[nodiscard]] QColor colour() const;

private:
    void applyColour();

    bool pressed_ = false;
    double emphasis_ = 0;
    QVariantAnimation animation_;
};

}  // namespace rirazovar
