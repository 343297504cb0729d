#include "app/storefront/picture_share.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QVariantMap>
#include <fcntl.h>
#include <functional>
#include <unistd.h>

#include "app/base/reveal_in_file_manager.h"

namespace rirazovar {

namespace {

// Calls the method on the session bus and runs `failed` when it fails; nothing when it succeeds.
void callOrElse(const QDBusMessage& call, std::function<void()> failed)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [failed = std::move(failed)](QDBusPendingCallWatcher* finished) {
                         finished->deleteLater();
                         if (finished->isError())
                             failed();
                     });
}

}  // namespace

std::shared_ptr<PictureShare>& PictureShare::shared()
{
    static std::shared_ptr<PictureShare> share = std::make_shared<DesktopPictureShare>();
    return share;
}

void DesktopPictureShare::share(const std::filesystem::path& picture)
{
    // Without a session bus, the file manager's step opens the folder straight away.
    if (!QDBusConnection::sessionBus().isConnected()) {
        revealInFileManager(picture);
        return;
    }
    // The portal takes the file itself, opened for reading, and asks which application gets it.
    const int descriptor = ::open(picture.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        revealInFileManager(picture);
        return;
    }
    const QDBusUnixFileDescriptor file(descriptor);  // keeps a copy of its own
    ::close(descriptor);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("OpenFile"));
    call << QString() << QVariant::fromValue(file) << QVariantMap{{QStringLiteral("ask"), true}};
    callOrElse(call, [picture] { revealInFileManager(picture); });
}

}  // namespace rirazovar
