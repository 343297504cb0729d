#pragma once
// Keeps the computer from suspending on its own while long work runs (a print being prepared, a video
// being written): a hold begun with a reason lasts until it is let go. The user can still suspend.
//
// The desktop's inhibitor asks the desktop portal (org.freedesktop.portal.Inhibit, "suspend", on the
// session bus) and, where there is no portal, logind (org.freedesktop.login1, "idle" in "block" mode, on
// the system bus). Both are asked without waiting; a hold let go before the answer comes ends the
// inhibition as soon as it is granted. Without either service nothing is held and nothing is reported.
#include <QDBusConnection>
#include <QString>
#include <memory>
#include <optional>

namespace rirazovar {

class SleepInhibitor {
public:
    // One hold: the inhibition ends when it is destroyed.
    class Hold {
    public:
        virtual ~Hold() = default;
    };

    virtual ~SleepInhibitor() = default;

    // Begins a hold with the reason the desktop may show the user. Returns at once; on the GUI thread.
    [[nodiscard]] virtual std::unique_ptr<Hold> hold(const QString& reason) = 0;

    // The process's inhibitor: the desktop's on the session and system buses, made on first use. Tests
    // put a recording one in its place; none holds nothing.
    [[nodiscard]] static std::shared_ptr<SleepInhibitor>& shared();
};

class DesktopSleepInhibitor final : public SleepInhibitor {
public:
    static constexpr const char* portalService = "org.freedesktop.portal.Desktop";
    static constexpr const char* portalPath = "/org/freedesktop/portal/desktop";
    static constexpr const char* portalInterface = "org.freedesktop.portal.Inhibit";
    static constexpr const char* requestInterface = "org.freedesktop.portal.Request";
    static constexpr unsigned portalSuspend = 4;  // the portal's flag for suspending
    static constexpr const char* logindService = "org.freedesktop.login1";
    static constexpr const char* logindPath = "/org/freedesktop/login1";
    static constexpr const char* logindInterface = "org.freedesktop.login1.Manager";

    // On the user's session bus and the system bus, connected at the first hold.
    DesktopSleepInhibitor() = default;
    // The portal is looked for on sessionBus, logind on systemBus; a bus that is not connected is not
    // asked.
    DesktopSleepInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus);

    [[nodiscard]] std::unique_ptr<Hold> hold(const QString& reason) override;

private:
    std::optional<QDBusConnection> sessionBus_;
    std::optional<QDBusConnection> systemBus_;
};

}  // namespace rirazovar
