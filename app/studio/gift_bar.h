#pragma once
// The bar at the foot of the mosaic step that leads on to the gift choice: "Happy with it?", and the
// button "Next: choose your gift". While the user waits for an edit to be saved, the reason the window
// does not go on yet stands beside the button.
#include <QWidget>

class QLabel;

namespace rirazovar {

class DisabledReason;
class StudioFilledButton;

class GiftBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 10;

    explicit GiftBar(QWidget* parent = nullptr);

    // Shows or hides "One moment: your last change is still being saved." (emphasised).
    void setWaiting(bool waiting);
    [[nodiscard]] bool isWaiting() const;

    [[nodiscard]] QLabel& question() const { return *question_; }
    [[nodiscard]] DisabledReason& reason() const { return *reason_; }
    [[nodiscard]] StudioFilledButton& nextButton() const { return *next_; }

signals:
    // "Next: choose your gift" was pressed; it is never disabled.
    void nextPressed();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* question_;
    DisabledReason* reason_;
    StudioFilledButton* next_;
};

}  // namespace rirazovar
