#include "player/keep_awake.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

#include "player/player_window.h"

namespace rirazovar {

KeepAwake::KeepAwake(QDBusConnection bus, QObject* parent) : QObject(parent), bus_(std::move(bus)) {}

KeepAwake& KeepAwake::shared()
{
    static auto* keepAwake = new KeepAwake(QDBusConnection::sessionBus());
    return *keepAwake;
}

void KeepAwake::begin(const QString& reason)
{
    wanted_ = true;
    if (cookie_ || asking_ || !bus_.isConnected())
        return;
    asking_ = true;
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("Inhibit"));
    call << QString::fromUtf8(playerName) << reason;
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        finished->deleteLater();
        asking_ = false;
        const QDBusPendingReply<uint> reply = *finished;
        if (reply.isError())
            return;
        if (wanted_)
            cookie_ = reply.value();
        else
            release(reply.value());
    });
}

void KeepAwake::end()
{
    wanted_ = false;
    if (cookie_)
        release(*cookie_);
    cookie_.reset();
}

void KeepAwake::release(uint cookie)
{
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, QStringLiteral("UnInhibit"));
    call << cookie;
    bus_.asyncCall(call);
}

}  // namespace rirazovar
