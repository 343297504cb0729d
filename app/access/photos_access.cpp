#include "app/access/photos_access.h"

#include <QGuiApplication>
#include <QPointer>
#include <QThreadPool>
#include <cerrno>
#include <system_error>

#include "app/base/app_settings.h"
#include "app/base/gui_thread.h"
#include "app/base/localized.h"

namespace rirazovar {

PhotosAccess& PhotosAccess::shared()
{
    // Never destroyed: views may still ask for it while the application object goes away.
    static PhotosAccess* const access = new PhotosAccess;
    return *access;
}

PhotosAccess::PhotosAccess(QObject* parent) : PhotosAccess(AccessPlatform::system(), parent) {}

PhotosAccess::PhotosAccess(AccessPlatform platform, QObject* parent)
    : QObject(parent), platform_(std::move(platform)), library_(defaultLibraryURL(platform_.homeFolder()))
{
    const QVariant chosen = appSettings()->value(QLatin1String(libraryKey));
    if (chosen.typeId() == QMetaType::QString && !chosen.toString().isEmpty())
        setLibrary(std::filesystem::path(chosen.toString().toStdString()));
    // Coming back to the application (from a file manager that fixed the folder's permissions, or after
    // connecting the disk) asks again. The connection ends with the model.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state == Qt::ApplicationActive)
                probe();
        });
    }
    probe();
}

std::filesystem::path PhotosAccess::homeFolder() const { return platform_.homeFolder(); }

std::filesystem::path PhotosAccess::defaultLibraryURL() { return defaultLibraryURL(AccessPlatform::system().homeFolder()); }

std::filesystem::path PhotosAccess::defaultLibraryURL(const std::filesystem::path& home)
{
    return home / "Pictures" / "Photos Library.photoslibrary";
}

void PhotosAccess::probe()
{
    if (probing_)
        return;
    switch (platform_.authorization()) {
    case AccessPlatform::Authorization::notDetermined: setState(State::needsPermission); return;
    case AccessPlatform::Authorization::restricted:
    case AccessPlatform::Authorization::denied: setState(State::photosDenied); return;
    case AccessPlatform::Authorization::authorized:
    case AccessPlatform::Authorization::limited: break;
    }
    probing_ = true;
    // The test takes copies only: it shares nothing with the model, which may be gone when it ends.
    QThreadPool::globalInstance()->start(
        [model = QPointer<PhotosAccess>(this), library = library_, open = platform_.openForReading] {
            const State result = testLibrary(library / "database" / "Photos.sqlite", library, open);
            onGuiThread(model, [result, library](PhotosAccess& access) { access.finishProbe(result, library); });
        });
}

PhotosAccess::State PhotosAccess::testLibrary(const std::filesystem::path& database, const std::filesystem::path& library,
                                              const std::function<int(const std::filesystem::path&)>& openForReading)
{
    const int error = openForReading(database);
    if (error == 0)
        return State::granted;
    if (error == EPERM || error == EACCES)
        return State::denied;
    std::error_code ignored;
    return std::filesystem::exists(library, ignored) ? State::denied : State::libraryMissing;
}

void PhotosAccess::finishProbe(State result, const std::filesystem::path& tested)
{
    probing_ = false;
    if (tested != library_) {
        // The library changed while it was tested: the verdict is another library's.
        probe();
        return;
    }
    setState(result);
    // On every granted verdict, also when nothing changed: the cache itself decides whether it has work.
    if (result == State::granted)
        platform_.warmCache(library_);
}

void PhotosAccess::chooseLibrary()
{
    const std::optional<std::filesystem::path> chosen =
        platform_.chooseFolder(library_.parent_path(), ui::localized("Use This Library"),
                               ui::localized("Choose the Photos library with the person's photos."));
    if (!chosen || chosen->empty())
        return;
    setLibrary(*chosen);
    // Not checked here: the probe decides what the folder is.
    appSettings()->setValue(QLatin1String(libraryKey), QString::fromStdString(chosen->string()));
    probe();
}

void PhotosAccess::openSettings()
{
    if (visitedSettings_)
        return;
    visitedSettings_ = true;
    emit visitedSettingsChanged();
}

void PhotosAccess::relaunch() { platform_.relaunch(); }

void PhotosAccess::setState(State state)
{
    if (state_ == state)
        return;
    state_ = state;
    emit stateChanged();
}

void PhotosAccess::setLibrary(const std::filesystem::path& library)
{
    if (library_ == library)
        return;
    library_ = library;
    emit libraryChanged();
}

}  // namespace rirazovar
