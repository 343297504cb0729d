#pragma once
// The small floating message at the foot of the studio window's content column. While the session's job
// runs it shows the job's message beside a spinner; otherwise the session's notice, with "Undo" when the
// notice reports an edit that can be taken back. A click on a notice dismisses it; an ordinary notice
// goes by itself after 3.2 seconds, an undoable one after 8, an error stays until clicked or replaced.
//
// It keeps no state of its own beyond its dismissal timer: what it shows comes from the session, and
// what it changes there is the notice (which it clears) and, through Undo, the mosaic. It reacts once to
// what the session published in one turn of the event loop, as a notice and its undo flag come in two
// steps. A child widget of the view it floats over, which it follows in size; its shadow is a sibling
// behind it that lets the pointer through to the views below.
#include <QGraphicsOpacityEffect>
#include <QPointer>
#include <QPropertyAnimation>
#include <QWidget>
#include <chrono>
#include <memory>
#include <optional>

#include "app/session/studio_session.h"
#include "app/studio/studio_timers.h"

class QLabel;

namespace rirazovar {

class BusySpinner;
class StudioLink;

class StatusToast : public QWidget {
    Q_OBJECT
    // The opacity of the toast and its shadow, which the fade animates.
    Q_PROPERTY(double opacity READ opacity WRITE setOpacity)
public:
    enum class Content { nothing, busy, notice };

    static constexpr int horizontalPadding = 16;
    static constexpr int verticalPadding = 9;
    static constexpr int rowSpacing = 14;         // between the notice and "Undo"
    static constexpr int labelSpacing = 6;        // between the spinner and the job's message
    static constexpr int maximumCapsuleWidth = 560;
    static constexpr int sidePadding = 24;        // kept free left and right of the capsule
    static constexpr double shadowBlur = 14;
    static constexpr double shadowOffset = 6;     // downwards
    static constexpr double shadowOpacity = 0.18;
    static constexpr std::chrono::milliseconds ordinaryWait{3200};
    static constexpr std::chrono::milliseconds undoableWait{8000};
    static constexpr int fadeMilliseconds = 200;  // when the job starts or ends

    // Floats over `host` (its parent), `lift` points above the host's bottom edge.
    StatusToast(StudioSession& session, int lift, QWidget& host);
    // A notice whose wait runs when the toast goes counts as having left the screen: it is cleared.
    ~StatusToast() override;

    [[nodiscard]] int lift() const { return lift_; }
    void setLift(int lift);

    // The dismissal waits; replaceable (tests move time by hand). Affects waits started afterwards.
    TimerSource timers = singleShotTimers();

    // What the toast shows now (also while it fades out: then nothing).
    [[nodiscard]] Content content() const { return content_; }
    // The text shown: the job's message or the notice.
    [[nodiscard]] QString text() const;
    [[nodiscard]] bool isError() const { return error_; }
    [[nodiscard]] bool showsUndo() const;
    [[nodiscard]] StudioLink& undoButton() const { return *undo_; }
    [[nodiscard]] BusySpinner& spinner() const { return *spinner_; }
    // The capsule's shadow, a sibling of the toast just behind it.
    [[nodiscard]] QWidget& shadow() const { return *shadow_; }
    // The fade of a job that starts or ends: the opacity of the toast and its shadow.
    [[nodiscard]] QPropertyAnimation& fade() { return fade_; }
    [[nodiscard]] double opacity() const;
    void setOpacity(double opacity);
    // Whether a dismissal wait runs, and for which notice text.
    [[nodiscard]] bool isWaiting() const { return waiting_; }

    // Reads the session now instead of at the end of this turn of the event loop.
    void refresh();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void scheduleRefresh();
    // The notice row came on screen, or its text changed: the old wait ends, a new one starts.
    void startDismissal(const QString& text, bool isError, bool undoable);
    // The notice row left the screen: a running wait ends early and makes its check.
    void endDismissal();
    // Clears the notice when it still reads `text`.
    void dismissIfStill(const QString& text);
    void dismiss();
    void undo();
    void applyColours();
    void setShown(bool shown);
    // Sizes the capsule for the host's width, lays out the content in it and places the toast and its
    // shadow.
    void place();

    QPointer<StudioSession> session_;
    int lift_;
    Content content_ = Content::nothing;
    bool error_ = false;
    bool busy_ = false;
    bool refreshScheduled_ = false;
    bool pressed_ = false;

    // The dismissal task: identified by the notice text while the notice row is on screen.
    std::optional<QString> taskText_;
    bool waiting_ = false;
    std::unique_ptr<PendingCall> wait_;

    BusySpinner* spinner_;
    QLabel* label_;
    StudioLink* undo_;
    QPointer<QWidget> shadow_;  // a child of the host, which may delete it first
    QGraphicsOpacityEffect* opacity_;
    QGraphicsOpacityEffect* shadowOpacity_;
    QPropertyAnimation fade_;
};

}  // namespace rirazovar
