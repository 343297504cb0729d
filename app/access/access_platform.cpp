#include "app/access/access_platform.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "app/base/cache_status.h"
#include "app/base/relaunch.h"
#include "engine/photos/photo_cache.h"

namespace rirazovar {

namespace {

// A library is a folder here: the panel chooses folders only, and shows nothing else.
std::optional<std::filesystem::path> folderPanel(const std::filesystem::path& folder, const QString& prompt,
                                                 const QString& message)
{
    QFileDialog panel(QApplication::activeWindow(), message, QString::fromStdString(folder.string()));
    panel.setFileMode(QFileDialog::Directory);
    panel.setOption(QFileDialog::ShowDirsOnly);
    panel.setAcceptMode(QFileDialog::AcceptOpen);
    panel.setLabelText(QFileDialog::Accept, prompt);
    if (panel.exec() != QDialog::Accepted || panel.selectedFiles().isEmpty())
        return std::nullopt;
    return std::filesystem::path(panel.selectedFiles().constFirst().toStdString());
}

}  // namespace

AccessPlatform AccessPlatform::system()
{
    return AccessPlatform{
        // Nothing but the library folder's own permissions guards the photos here.
        .authorization = [] { return Authorization::authorized; },
        .openForReading = openFileForReading,
        .homeFolder = [] { return std::filesystem::path(QDir::homePath().toStdString()); },
        .chooseFolder = folderPanel,
        .relaunch = relaunchApp,
        .warmCache = [](const std::filesystem::path& library) { warmPhotoCache(library); },
    };
}

int AccessPlatform::openFileForReading(const std::filesystem::path& file)
{
    const int descriptor = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return errno != 0 ? errno : EIO;
    ::close(descriptor);
    return 0;
}

void warmPhotoCache(const std::filesystem::path& library, std::function<void(bool)> then)
{
    CacheStatus& status = CacheStatus::shared();
    PhotoCache::warm(library, status.progressCallback(), status.completion(std::move(then)));
}

}  // namespace rirazovar
