#include "app/base/reveal_in_file_manager.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QString>
#include <QStringList>

namespace rirazovar {

void revealInFileManager(const std::filesystem::path& file)
{
    revealInFileManager(file, QDBusConnection::sessionBus(), [](const QUrl& folder) { QDesktopServices::openUrl(folder); });
}

void revealInFileManager(const std::filesystem::path& file, const QDBusConnection& bus,
                         std::function<void(const QUrl& folder)> openFolder)
{
    const QUrl folder = QUrl::fromLocalFile(QString::fromStdString(file.parent_path().string()));
    if (!bus.isConnected()) {
        openFolder(folder);
        return;
    }
    QDBusMessage showItems = QDBusMessage::createMethodCall(fileManagerService, fileManagerPath, fileManagerInterface,
                                                            QStringLiteral("ShowItems"));
    // The items as file URLs, and no startup notification to hand on.
    showItems << QStringList{QUrl::fromLocalFile(QString::fromStdString(file.string())).toString(QUrl::FullyEncoded)}
              << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItems));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [watcher, folder, openFolder = std::move(openFolder)] {
                         // No file manager on the bus (none installed, or one that failed): the folder
                         // at least.
                         if (watcher->isError())
                             openFolder(folder);
                         watcher->deleteLater();
                     });
}

}  // namespace rirazovar
