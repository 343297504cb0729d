#include "app/storefront/picture_share.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QUrl>
#include <QVariantMap>
#include <fcntl.h>
#include <unistd.h>

namespace rirazovar {

namespace {

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

// The last way: the folder that holds the picture, in whatever opens folders.
void openFolder(const std::filesystem::path& picture)
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(text(picture.parent_path())));
}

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

// The file manager shows the picture selected in its folder.
void showInFileManager(const std::filesystem::path& picture)
{
    QDBusMessage call = QDBusMessage::createMethodCall(DesktopPictureShare::fileManagerService,
                                                       DesktopPictureShare::fileManagerPath,
                                                       DesktopPictureShare::fileManagerInterface,
                                                       QStringLiteral("ShowItems"));
    call << QStringList{QUrl::fromLocalFile(text(picture)).toString(QUrl::FullyEncoded)} << QString();
    callOrElse(call, [picture] { openFolder(picture); });
}

}  // namespace

std::shared_ptr<PictureShare>& PictureShare::shared()
{
    static std::shared_ptr<PictureShare> share = std::make_shared<DesktopPictureShare>();
    return share;
}

void DesktopPictureShare::share(const std::filesystem::path& picture)
{
    if (!QDBusConnection::sessionBus().isConnected()) {
        openFolder(picture);
        return;
    }
    // The portal takes the file itself, opened for reading, and asks which application gets it.
    const int descriptor = ::open(picture.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) {
        showInFileManager(picture);
        return;
    }
    const QDBusUnixFileDescriptor file(descriptor);  // keeps a copy of its own
    ::close(descriptor);
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, portalInterface, QStringLiteral("OpenFile"));
    call << QString() << QVariant::fromValue(file) << QVariantMap{{QStringLiteral("ask"), true}};
    callOrElse(call, [picture] { showInFileManager(picture); });
}

}  // namespace rirazovar
