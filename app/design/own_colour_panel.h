#pragma once
// Connects the "Own colour" chip with the colour window: opening shows the window with the colour the
// poster prints, and every colour the user then picks is held back until the user rests for 0.35 s;
// only that colour goes to the session as the own background ("render" {"background": hex}). While the
// session is busy the colour waits, asked again every 0.3 s, so one colour per pause reaches the poster.
#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "app/studio/studio_timers.h"

namespace rirazovar {

class StudioSession;

class OwnColourPanel : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds restDelay{350};
    static constexpr std::chrono::milliseconds busyRetry{300};

    // The one panel of the process.
    [[nodiscard]] static OwnColourPanel& shared();

    // The studio's named grounds, by ground name, in the colour window's order: the three palettes'
    // backgrounds, then the seven suggested grounds. The window's custom colours, set once per process.
    [[nodiscard]] static const std::vector<std::pair<QString, QString>>& colourList();

    // Binds the panel to the session and shows the colour window with the poster's printed background.
    void open(StudioSession& session);
    // A colour message of the colour window.
    void colourChanged(const QColor& colour);

    // The waits; tests move time by hand.
    TimerSource timers = singleShotTimers();

    [[nodiscard]] const std::optional<QString>& pending() const { return pending_; }
    [[nodiscard]] const std::optional<QString>& openedWith() const { return openedWith_; }
    [[nodiscard]] bool listAttached() const { return listAttached_; }

private:
    OwnColourPanel() = default;
    // Sends the pending colour, or waits while the session is busy.
    void commit();
    void schedule(std::chrono::milliseconds delay);

    QPointer<StudioSession> session_;
    std::optional<QString> pending_;
    std::unique_ptr<PendingCall> timer_;
    bool settingColour_ = false;
    bool listAttached_ = false;
    std::optional<QString> openedWith_;
    bool userChanged_ = false;
};

}  // namespace rirazovar
