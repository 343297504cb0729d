#pragma once
// The desktop's notifications: the one place that tells the user, through the notification server of the
// session bus (org.freedesktop.Notifications), that a long job has finished (a show video written, the
// print-ready file prepared, a print file sent to the print partner), also while the window is not in
// front. Posting never waits and never reports failure: a missing bus or server only means nothing shows.
// The desktop's own settings decide what shows; the server plays its default sound.
#include <QDBusConnection>
#include <QHash>
#include <QObject>
#include <QString>
#include <optional>

namespace rirazovar {

class MacNotifications : public QObject {
    Q_OBJECT
public:
    // The notification server's service, object and interface.
    static constexpr const char* service = "org.freedesktop.Notifications";
    static constexpr const char* path = "/org/freedesktop/Notifications";
    static constexpr const char* interface = "org.freedesktop.Notifications";
    // The desktop entry the server finds the application's name and icon in (the "desktop-entry" hint).
    static constexpr const char* desktopEntry = "com.tarnwhistle.rirazovar";

    // One notification as a caller posts it.
    struct Notice {
        QString title;
        QString body;
        QString identifier;  // posted again, it replaces the earlier notification
        friend bool operator==(const Notice&, const Notice&) = default;
    };

    // The application's one instance on the session bus, made on first use, kept for the life of the
    // process. On the GUI thread.
    [[nodiscard]] static MacNotifications& shared();

    // Notifications over another bus connection; tests give a private bus, or one that is not connected.
    explicit MacNotifications(const QDBusConnection& bus, QObject* parent = nullptr);

    // Whether a session bus is connected; without one nothing here touches D-Bus.
    [[nodiscard]] bool canNotify() const;
    // The notification server asks for no permission: nothing to do. Kept for the jobs that ask before
    // they start.
    void requestAuthorizationIfNeeded();
    // Posts one notification and returns at once: the title as the summary, the body (written as plain
    // text: the server's markup is escaped), the server's default expiry. An identifier posted again
    // replaces its earlier notification; different identifiers give separate notifications.
    void postNotification(const QString& title, const QString& body, const QString& identifier);
    void post(const Notice& notice) { postNotification(notice.title, notice.body, notice.identifier); }

    // The titles: the name followed by "’s video is ready" (no space before the apostrophe), or "Your video
    // is ready" when the name is empty; likewise the print on its way and the artwork ready. Localised.
    [[nodiscard]] static QString videoReadyTitle(const QString& name);
    [[nodiscard]] static QString printOnItsWayTitle(const QString& name);
    [[nodiscard]] static QString artworkReadyTitle(const QString& name);

    // The three notifications the long jobs post, for the poster's name (empty when it has none): a show
    // video written to `videoFile`; the print-ready file of the project in `projectFolder` prepared; the
    // print file of checkout `checkoutId` received by the print partner.
    [[nodiscard]] static Notice videoReady(const QString& name, const QString& videoFile);
    [[nodiscard]] static Notice artworkReady(const QString& name, const QString& projectFolder);
    [[nodiscard]] static Notice printOnItsWay(const QString& name, const QString& checkoutId);

    // The body as the server's markup shows it as written: "&", "<" and ">" escaped.
    [[nodiscard]] static QString escapedBody(const QString& body);

private:
    // What the server told of one identifier: the id of its notification, whether a post of it still
    // waits for the server's answer, and a post made meanwhile, sent once that answer is in (so that it
    // replaces, rather than stands beside, the first).
    struct Posted {
        quint32 id = 0;
        bool waiting = false;
        std::optional<Notice> next;
    };

    void send(const Notice& notice);

    QDBusConnection bus_;
    QHash<QString, Posted> posted_;
};

}  // namespace rirazovar
