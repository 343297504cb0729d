#pragma once
// Self-update: whether this build can update itself, its one update controller, and the "Install Updates
// Automatically" toggle the application menu shows beside "Check for Updates…".
//
// No update framework exists for this build, and no key to check updates with: updates are never
// allowed, there is no controller, and the toggle shows off and cannot be changed.
#include <QAction>

namespace rirazovar {

// What the application asks of an update framework's controller.
class UpdateController {
public:
    virtual ~UpdateController() = default;
    // The framework's own setting, kept between runs: download and install updates without asking.
    [[nodiscard]] virtual bool automaticallyUpdates() const = 0;
    virtual void setAutomaticallyUpdates(bool on) = 0;
    virtual void checkForUpdates() = 0;
};

// Whether this build can update itself: never.
[[nodiscard]] bool updatesAllowed();
// The one controller, decided once on first use: none, since updates are not allowed.
[[nodiscard]] UpdateController* updateController();

// A checkable menu action. It reads the controller's setting once, when made, and writes it whenever the
// user changes the action; it is disabled when there is no controller (updates not allowed).
class UpdateToggle : public QAction {
    Q_OBJECT
public:
    explicit UpdateToggle(QObject* parent = nullptr, UpdateController* controller = updateController());

private:
    UpdateController* controller_;
};

}  // namespace rirazovar
