#include "app/access/photos_access.h"

#include <QDir>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>
#include <cerrno>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

#include "app/base/app_settings.h"

namespace rirazovar {

PhotosAccess& PhotosAccess::shared()
{
    // Never destroyed: views may still ask for it while the application object goes away.
    static PhotosAccess* const access = new PhotosAccess;
    return *access;
}

PhotosAccess::PhotosAccess(QObject* parent) : QObject(parent), library_(defaultLibraryURL())
{
    const QVariant chosen = appSettings()->value(QStringLiteral("photosLibraryPath"));
    if (chosen.typeId() == QMetaType::QString && !chosen.toString().isEmpty())
        library_ = std::filesystem::path(chosen.toString().toStdString());
    // Comes with "Photos access: where the library lies, whether it can be read, the access screen and the
    // people model": probing again whenever the application becomes active.
    probe();
}

std::filesystem::path PhotosAccess::defaultLibraryURL()
{
    return std::filesystem::path(QDir::homePath().toStdString()) / "Pictures" / "Photos Library.photoslibrary";
}

void PhotosAccess::probe()
{
    if (probing_)
        return;
    // No system permission guards the library here: the test of the library decides.
    probing_ = true;
    const std::filesystem::path library = library_;
    // The watcher is the model's: a model that goes away during the test takes the answer with it.
    auto* watcher = new QFutureWatcher<State>(this);
    connect(watcher, &QFutureWatcher<State>::finished, this, [this, watcher, library] {
        watcher->deleteLater();
        finishProbe(watcher->result(), library);
    });
    watcher->setFuture(
        QtConcurrent::run([library] { return testLibrary(library / "database" / "Photos.sqlite", library); }));
}

PhotosAccess::State PhotosAccess::testLibrary(const std::filesystem::path& database, const std::filesystem::path& library)
{
    const int descriptor = ::open(database.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor >= 0) {
        ::close(descriptor);
        return State::granted;
    }
    if (errno == EPERM || errno == EACCES)
        return State::denied;
    std::error_code error;
    return std::filesystem::exists(library, error) ? State::denied : State::libraryMissing;
}

void PhotosAccess::finishProbe(State result, const std::filesystem::path& tested)
{
    probing_ = false;
    if (tested != library_) {
        // The library changed while it was tested: the verdict is another library's.
        probe();
        return;
    }
    if (state_ != result) {
        state_ = result;
        emit stateChanged();
    }
    // Comes with "Photos access: where the library lies, whether it can be read, the access screen and the
    // people model": a granted library warms the photo cache (PhotoCache::warm with CacheStatus).
}

}  // namespace rirazovar
