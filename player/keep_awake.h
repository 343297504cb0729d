#pragma once
// Keeps the display awake while the player plays: one inhibition of the desktop's screen saver
// (org.freedesktop.ScreenSaver, Inhibit and UnInhibit, on the session bus) from begin() to end(). The
// call does not wait: an end() before the desktop's answer gives the inhibition back as soon as it comes.
// Without the service nothing is held and nothing is reported. On the GUI thread.
#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <optional>

namespace rirazovar {

class KeepAwake : public QObject {
    Q_OBJECT
public:
    static constexpr const char* service = "org.freedesktop.ScreenSaver";
    static constexpr const char* path = "/org/freedesktop/ScreenSaver";
    static constexpr const char* interface = "org.freedesktop.ScreenSaver";

    explicit KeepAwake(QDBusConnection bus, QObject* parent = nullptr);
    // The player's, on the user's session bus.
    [[nodiscard]] static KeepAwake& shared();

    void begin(const QString& reason);
    void end();
    // Between begin() and end(), whether or not the desktop has granted it yet.
    [[nodiscard]] bool isHeld() const { return wanted_; }

private:
    void release(uint cookie);

    QDBusConnection bus_;
    bool wanted_ = false;
    bool asking_ = false;
    std::optional<uint> cookie_;
};

}  // namespace rirazovar
