#include "app/base/mac_notifications.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QFileInfo>
#include <QStringList>
#include <QVariantMap>

#include "app/base/app_folders.h"
#include "app/base/localized.h"

namespace rirazovar {

MacNotifications& MacNotifications::shared()
{
    static auto* notifications = new MacNotifications(QDBusConnection::sessionBus());
    return *notifications;
}

MacNotifications::MacNotifications(const QDBusConnection& bus, QObject* parent) : QObject(parent), bus_(bus) {}

bool MacNotifications::canNotify() const { return bus_.isConnected(); }

void MacNotifications::requestAuthorizationIfNeeded()
{
    // The server has no permission to ask for: what shows is the desktop's setting.
}

void MacNotifications::postNotification(const QString& title, const QString& body, const QString& identifier)
{
    if (!canNotify())
        return;
    Notice notice{title, body, identifier};
    Posted& posted = posted_[identifier];
    if (posted.waiting) {
        posted.next = std::move(notice);
        return;
    }
    send(notice);
}

void MacNotifications::send(const Notice& notice)
{
    Posted& posted = posted_[notice.identifier];
    posted.waiting = true;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QString::fromLatin1(desktopEntry)}};
    call << appName() << posted.id << QString() << notice.title << escapedBody(notice.body) << QStringList()
         << hints << qint32(-1);
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, identifier = notice.identifier](auto* done) {
        done->deleteLater();
        Posted& posted = posted_[identifier];
        posted.waiting = false;
        // A server that is missing or fails leaves the earlier id: the next post may still replace it.
        if (const QDBusPendingReply<quint32> reply = *done; reply.isValid())
            posted.id = reply.value();
        if (posted.next) {
            const Notice next = *std::exchange(posted.next, std::nullopt);
            send(next);
        }
    });
}

// The suffix forms are one text each, with the name as their argument, so that a language may put the
// name elsewhere.
QString MacNotifications::videoReadyTitle(const QString& name)
{
    return name.isEmpty() ? ui::localized("Your video is ready") : ui::localized("%@’s video is ready", {name});
}

QString MacNotifications::printOnItsWayTitle(const QString& name)
{
    return name.isEmpty() ? ui::localized("Your print is on its way")
                          : ui::localized("%@’s print is on its way", {name});
}

QString MacNotifications::artworkReadyTitle(const QString& name)
{
    return name.isEmpty() ? ui::localized("Your artwork is ready") : ui::localized("%@’s artwork is ready", {name});
}

MacNotifications::Notice MacNotifications::videoReady(const QString& name, const QString& videoFile)
{
    return {videoReadyTitle(name), QFileInfo(videoFile).fileName(), QStringLiteral("video-") + videoFile};
}

MacNotifications::Notice MacNotifications::artworkReady(const QString& name, const QString& projectFolder)
{
    QString folder = projectFolder;
    while (folder.size() > 1 && folder.endsWith(u'/'))
        folder.chop(1);
    return {artworkReadyTitle(name),
            ui::localized("The print-ready file is on this computer: download it in Rirazovar."),
            QStringLiteral("artwork-") + QFileInfo(folder).fileName()};
}

MacNotifications::Notice MacNotifications::printOnItsWay(const QString& name, const QString& checkoutId)
{
    return {printOnItsWayTitle(name),
            ui::localized("The print file reached our print partner. You get an email when it ships."),
            QStringLiteral("print-") + checkoutId};
}

QString MacNotifications::escapedBody(const QString& body)
{
    QString escaped;
    escaped.reserve(body.size());
    for (const QChar c : body) {
        if (c == u'&')
            escaped += QStringLiteral("&amp;");
        else if (c == u'<')
            escaped += QStringLiteral("&lt;");
        else if (c == u'>')
            escaped += QStringLiteral("&gt;");
        else
            escaped += c;
    }
    return escaped;
}

}  // namespace rirazovar
