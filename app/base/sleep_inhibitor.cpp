#include "app/base/sleep_inhibitor.h"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>
#include <optional>

#include "app/base/app_folders.h"

namespace rirazovar {

namespace {

// What one hold has been granted so far. Shared by the hold and the answers still on their way, so that
// an answer that comes after the hold was let go ends what it grants at once.
struct Inhibition {
    QDBusConnection sessionBus;
    QDBusConnection systemBus;
    QString reason;
    bool ended = false;
    std::optional<QDBusObjectPath> portalRequest;  // closing it ends the portal's inhibition
    QDBusUnixFileDescriptor logindLock;            // closing it ends logind's inhibition

    Inhibition(QDBusConnection session, QDBusConnection system, QString why)
        : sessionBus(std::move(session)), systemBus(std::move(system)), reason(std::move(why))
    {
    }

    void closePortalRequest()
    {
        if (!portalRequest)
            return;
        const QDBusMessage close =
            QDBusMessage::createMethodCall(DesktopSleepInhibitor::portalService, portalRequest->path(),
                                           DesktopSleepInhibitor::requestInterface, QStringLiteral("Close"));
        // Nothing waits for the answer: a portal that is gone has ended the inhibition with it.
        sessionBus.send(close);
        portalRequest.reset();
    }

    void end()
    {
        ended = true;
        closePortalRequest();
        logindLock = QDBusUnixFileDescriptor();
    }
};

// Calls answered(reply) on the GUI thread once the call has its answer.
template <typename Answered>
void whenAnswered(const QDBusPendingCall& call, Answered answered)
{
    auto* watcher = new QDBusPendingCallWatcher(call);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [answered = std::move(answered)](QDBusPendingCallWatcher* done) {
                         done->deleteLater();
                         answered(*done);
                     });
}

void askLogind(const std::shared_ptr<Inhibition>& inhibition)
{
    if (!inhibition->systemBus.isConnected())
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopSleepInhibitor::logindService,
                                                       DesktopSleepInhibitor::logindPath,
                                                       DesktopSleepInhibitor::logindInterface, QStringLiteral("Inhibit"));
    call << QStringLiteral("idle") << appName() << inhibition->reason << QStringLiteral("block");
    whenAnswered(inhibition->systemBus.asyncCall(call), [inhibition](const QDBusPendingCall& answer) {
        const QDBusPendingReply<QDBusUnixFileDescriptor> reply = answer;
        // Without logind, or refused by it, the computer may sleep as it would.
        if (!reply.isValid() || inhibition->ended)
            return;
        inhibition->logindLock = reply.value();
    });
}

void askPortal(const std::shared_ptr<Inhibition>& inhibition)
{
    if (!inhibition->sessionBus.isConnected()) {
        askLogind(inhibition);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopSleepInhibitor::portalService,
                                                       DesktopSleepInhibitor::portalPath,
                                                       DesktopSleepInhibitor::portalInterface, QStringLiteral("Inhibit"));
    call << QString() << DesktopSleepInhibitor::portalSuspend
         << QVariantMap{{QStringLiteral("reason"), inhibition->reason}};
    whenAnswered(inhibition->sessionBus.asyncCall(call), [inhibition](const QDBusPendingCall& answer) {
        const QDBusPendingReply<QDBusObjectPath> reply = answer;
        if (!reply.isValid()) {
            askLogind(inhibition);
            return;
        }
        inhibition->portalRequest = reply.value();
        if (inhibition->ended)
            inhibition->closePortalRequest();
    });
}

class DesktopHold final : public SleepInhibitor::Hold {
public:
    explicit DesktopHold(std::shared_ptr<Inhibition> inhibition) : inhibition_(std::move(inhibition)) {}
    ~DesktopHold() override { inhibition_->end(); }
    DesktopHold(const DesktopHold&) = delete;
    DesktopHold& operator=(const DesktopHold&) = delete;

private:
    std::shared_ptr<Inhibition> inhibition_;
};

}  // namespace

std::shared_ptr<SleepInhibitor>& SleepInhibitor::shared()
{
    static std::shared_ptr<SleepInhibitor> inhibitor =
        std::make_shared<DesktopSleepInhibitor>();
    return inhibitor;
}

DesktopSleepInhibitor::DesktopSleepInhibitor(QDBusConnection sessionBus, QDBusConnection systemBus)
    : sessionBus_(std::move(sessionBus)), systemBus_(std::move(systemBus))
{
}

std::unique_ptr<SleepInhibitor::Hold> DesktopSleepInhibitor::hold(const QString& reason)
{
    if (!sessionBus_)
        sessionBus_ = QDBusConnection::sessionBus();
    if (!systemBus_)
        systemBus_ = QDBusConnection::systemBus();
    auto inhibition = std::make_shared<Inhibition>(*sessionBus_, *systemBus_, reason);
    askPortal(inhibition);
    return std::make_unique<DesktopHold>(std::move(inhibition));
}

}  // namespace rirazovar
