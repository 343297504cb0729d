#pragma once
// The capsule of buttons that floats over every show window: "Show on TV" moves the show full screen onto
// the other display (shown only while there are two or more), and the help button explains how to bring
// a TV in as a display. The help is shared with the start window.
#include <QWidget>
#include <optional>

class QMessageBox;
class QToolButton;

namespace rirazovar {

class TVButtons : public QWidget {
    Q_OBJECT
public:
    static constexpr int spacing = 8;
    static constexpr int padding = 6;
    // The pause before the window enters full screen on its new display.
    static constexpr int fullScreenDelayMilliseconds = 400;

    // Buttons for the window's show, following the screens attached.
    explicit TVButtons(QWidget* window, QWidget* parent = nullptr);

    // The number of screens the buttons know of, and "Show on TV" shown from two on; the screens
    // attached and removed set it.
    [[nodiscard]] int screens() const { return screens_; }
    void setScreens(int count);

    // The index of the screen a show moves to among `count` screens in the system's order: the first
    // that is not the primary one (the first of all when there is no primary), the last when none
    // differs from it; none without screens.
    [[nodiscard]] static std::optional<int> targetScreen(int count, std::optional<int> primary);
    // Moves the window full screen onto the other display: leaves full screen, takes the target screen's
    // available area (on Wayland the compositor places the window on that screen), and enters full
    // screen there a moment later.
    static void moveToOtherDisplay(QWidget* window);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void followScreens();

    QWidget* window_;
    QToolButton* showOnTV_;
    int screens_ = 0;
};

// The help on playing on a TV, as a box not yet shown.
[[nodiscard]] QMessageBox* makeTVHelp(QWidget* parent = nullptr);
// Shows the help and returns when the user dismisses it.
void showTVHelp(QWidget* parent = nullptr);

}  // namespace rirazovar
