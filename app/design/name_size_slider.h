#pragma once
// The poster name's size, 60 % to 160 % of its lettering style's own size: a slider over whole
// thousandths. A drag sends its value when the pointer lets go; any other change (keys, the layout
// arriving) commits after 0.6 s of rest. The value sent is a multiple of 0.05, and only when it differs
// from the layout's; a refused edit puts the slider back to what the poster shows.
#include <QPointer>
#include <QWidget>
#include <chrono>
#include <memory>

#include "app/studio/studio_timers.h"

class QLabel;
class QSlider;

namespace rirazovar {

class StudioSession;

class NameSizeSlider : public QWidget {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds restDelay{600};

    explicit NameSizeSlider(StudioSession& session, QWidget* parent = nullptr);

    // "100 %", "115 %".
    [[nodiscard]] static QString percentText(double scale);
    // The layout's name scale, 1 when it has none in range.
    [[nodiscard]] double layoutScale() const;

    [[nodiscard]] double scale() const { return scale_; }
    // A change that is not a drag (as a key press makes it).
    void setScale(double scale);
    // Sends the value, snapped to 0.05, unless the layout has it.
    void commit();

    // The waits; tests move time by hand.
    TimerSource timers = singleShotTimers();

    [[nodiscard]] QSlider* slider() const { return slider_; }
    [[nodiscard]] QLabel* percent() const { return percent_; }
    [[nodiscard]] QLabel* hint() const { return hint_; }
    [[nodiscard]] QWidget* row() const { return row_; }

private:
    void refresh();
    // Shows the poster's value without sending it.
    void follow(double scale);
    void valueChanged(int thousandths);

    QPointer<StudioSession> session_;
    QWidget* row_ = nullptr;
    QSlider* slider_ = nullptr;
    QLabel* percent_ = nullptr;
    QLabel* hint_ = nullptr;
    double scale_ = 1.0;
    bool editing_ = false;
    // Set while the slider is moved from here, not by the user.
    bool quiet_ = false;
    std::unique_ptr<PendingCall> pending_;
};

}  // namespace rirazovar
