#pragma once
// The bar at the foot of the maker's window: Back at the left (also Esc and Ctrl+[), and at the right
// the reason the last Next or step move was refused, fading in beside Next (also Return). Next is never
// disabled. A reason coming into view is announced to assistive technology. It holds no model: its
// parent gives the step, the reason and what Back and Next do.
#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>
#include <QShortcut>
#include <QString>
#include <QWidget>
#include <functional>
#include <optional>

#include "app/maker/maker_step.h"

namespace rirazovar {

class DisabledReason;
class StudioFilledButton;
class StudioQuietButton;

class MakerBar : public QWidget {
    Q_OBJECT
public:
    static constexpr int fadeMilliseconds = 150;

    MakerBar(MakerStep step, std::optional<QString> reason, std::function<void()> back, std::function<void()> next,
             QWidget* parent = nullptr);

    void setStep(MakerStep step);
    // Shows the reason beside Next (fading in, announced as it appears), or fades it out.
    void setReason(const std::optional<QString>& reason);

    [[nodiscard]] StudioQuietButton& backButton() const { return *back_; }
    [[nodiscard]] StudioFilledButton& nextButton() const { return *next_; }
    [[nodiscard]] DisabledReason& reasonLabel() const { return *reason_; }
    // Whether the reason is shown (or fading in); not while it fades out.
    [[nodiscard]] bool showsReason() const { return showing_; }

    // Says a text to assistive technology: the studio's announcement. Replaceable, so tests hear it.
    std::function<void(const QString&)> announce;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::function<void()> backAction_;
    std::function<void()> nextAction_;
    StudioQuietButton* back_;
    DisabledReason* reason_;
    StudioFilledButton* next_;
    QGraphicsOpacityEffect* reasonOpacity_;
    QPropertyAnimation* fade_;
    bool showing_ = false;
};

}  // namespace rirazovar
