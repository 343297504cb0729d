#include "app/shows/show_window.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QFileDialog>
#include <QMimeDatabase>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEnginePage>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineView>
#include <QWindow>
#include <algorithm>
#include <map>
#include <set>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/localized.h"
#include "engine/project/project_store.h"
#include "engine/shows/show_server.h"
#include "show-support/icu_locale_kept.h"
#include "show-support/show_scheme_handler.h"
#include "show-support/show_web_engine.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

// A load of the show page that has not ended after this long is stopped.
constexpr std::chrono::seconds loadTimeout{60};
constexpr auto reloadWindow = std::chrono::minutes(1);

std::map<fs::path, std::unique_ptr<ShowWindow>>& registry()
{
    static std::map<fs::path, std::unique_ptr<ShowWindow>> windows;
    return windows;
}

// The show windows go before the application does: their web views cannot outlive it.
void closeAllAtQuit()
{
    static const bool connected = [] {
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, qApp, &ShowWindow::closeAll);
        return true;
    }();
    (void)connected;
}

}  // namespace

// The show's window: its closing is the ShowWindow's.
class ShowWindow::Frame : public QWidget {
public:
    explicit Frame(ShowWindow& owner) : owner_(owner) {}

protected:
    void closeEvent(QCloseEvent* event) override
    {
        event->accept();
        owner_.windowWillClose();
    }

private:
    ShowWindow& owner_;
};

// The page of the view: every navigation goes through the policy, and the file input chooses music.
class ShowWindow::Page : public QWebEnginePage {
public:
    Page(QWebEngineProfile* profile, ShowWindow& owner) : QWebEnginePage(profile), owner_(owner) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        const Navigation navigation = type == NavigationTypeLinkClicked ? Navigation::clickedLink : Navigation::other;
        switch (policy(url, navigation, isMainFrame)) {
        case Decision::allow: return true;
        case Decision::cancel: return false;
        case Decision::openInBrowser:
            opener()(url);
            return false;
        case Decision::close:
            // After the web engine has heard the answer.
            QMetaObject::invokeMethod(&owner_, [owner = &owner_] { owner->closeForStudio(); }, Qt::QueuedConnection);
            return false;
        }
        return false;
    }

    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override
    {
        const QPointer<QFileDialog> dialog = musicDialog(&owner_.window());
        const bool chosen = dialog->exec() == QDialog::Accepted;
        if (!dialog)
            return {};
        QStringList files = chosen ? dialog->selectedFiles() : QStringList();
        dialog->deleteLater();
        return files.isEmpty() ? QStringList() : QStringList{files.first()};
    }

private:
    ShowWindow& owner_;
};

ShowWindow::Opener& ShowWindow::opener()
{
    static Opener open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

ShowWindow& ShowWindow::open(const fs::path& project)
{
    const fs::path key = standardized(project);
    auto& windows = registry();
    auto found = windows.find(key);
    if (found == windows.end()) {
        closeAllAtQuit();
        found = windows.emplace(key, std::make_unique<ShowWindow>(key)).first;
    }
    found->second->bringToFront();
    return *found->second;
}

ShowWindow* ShowWindow::find(const fs::path& project)
{
    const auto found = registry().find(standardized(project));
    return found == registry().end() ? nullptr : found->second.get();
}

std::vector<ShowWindow*> ShowWindow::openWindows()
{
    std::vector<ShowWindow*> windows;
    for (const auto& [project, window] : registry())
        windows.push_back(window.get());
    return windows;
}

void ShowWindow::closeAll()
{
    auto windows = std::move(registry());
    registry().clear();
    for (const auto& [project, window] : windows)
        window->saveFrame();
}

fs::path ShowWindow::standardized(const fs::path& project)
{
    fs::path path = fs::absolute(project).lexically_normal();
    // "/a/b/" and "/a/b" are one folder.
    if (!path.has_filename() && path.has_relative_path())
        path = path.parent_path();
    return path;
}

bool ShowWindow::isPlainHTTPS(const QUrl& url) { return ShowSchemeHandler::isPlainHTTPS(url); }

ShowWindow::Decision ShowWindow::policy(const QUrl& url, Navigation type, bool isMainFrame)
{
    switch (ShowSchemeHandler::navigation(url, isMainFrame, type == Navigation::clickedLink)) {
    case ShowSchemeHandler::Navigation::allow: return Decision::allow;
    case ShowSchemeHandler::Navigation::openInBrowser: return Decision::openInBrowser;
    case ShowSchemeHandler::Navigation::otherShowAddress: return Decision::close;
    case ShowSchemeHandler::Navigation::cancel: break;
    }
    return Decision::cancel;
}

QFileDialog* ShowWindow::musicDialog(QWidget* window)
{
    // Every audio type the desktop knows, as one filter.
    std::set<QString> patterns;
    for (const QMimeType& type : QMimeDatabase().allMimeTypes())
        if (type.name().startsWith(QLatin1String("audio/")))
            for (const QString& pattern : type.globPatterns())
                patterns.insert(pattern);
    QStringList filter(patterns.begin(), patterns.end());

    auto* dialog = new QFileDialog(window);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setFileMode(QFileDialog::ExistingFile);
    dialog->setNameFilter(ui::localized("Audio files") + QStringLiteral(" (") + filter.join(u' ') + u')');
    return dialog;
}

ShowWindow::ShowWindow(fs::path project)
    : project_(std::move(project)),
      server_(std::make_shared<const ShowServer>(ProjectStore(project_), bundleContentsURL() / "Resources/app/web",
                                                 PhotosAccess::shared().library())),
      window_(new Frame(*this)),
      loadTimeout_(new QTimer(this)),
      reloadLimit_(reloadsPerMinute, reloadWindow)
{
    auto* layout = new QVBoxLayout(window_);
    layout->setContentsMargins(0, 0, 0, 0);
    window_->setObjectName(QStringLiteral("showWindow"));
    window_->setWindowTitle(ui::localized("Immersive video"));
    if (!showWebEngineCanStart()) {
        // Starting the web engine would end the whole application: the window says why the show cannot play.
        layout->addWidget(makeShowUnavailableView(window_));
        restoreFrame();
        return;
    }

    handler_ = new ShowSchemeHandler(server_);
    // A profile without a storage name is off the record: nothing of the show reaches the disk.
    profile_ = keepingIcuLocale([] { return new QWebEngineProfile(); });
    page_ = new Page(profile_, *this);
    view_ = new QWebEngineView(window_);
    profile_->installUrlSchemeHandler(ShowSchemeHandler::scheme, handler_);
    QWebEngineSettings* settings = page_->settings();
    settings->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    settings->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

    // A link or script that asks for a new window: its plain https address goes to the browser, and no
    // view is ever made for it.
    connect(page_, &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
        if (isPlainHTTPS(request.requestedUrl()))
            opener()(request.requestedUrl());
    });
    connect(page_, &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        if (request.toggleOn())
            window_->showFullScreen();
        else
            window_->showNormal();
    });
    connect(page_, &QWebEnginePage::renderProcessTerminated, this, [this] {
        QMetaObject::invokeMethod(this, &ShowWindow::rendererEnded, Qt::QueuedConnection);
    });
    loadTimeout_->setSingleShot(true);
    loadTimeout_->setInterval(loadTimeout);
    connect(loadTimeout_, &QTimer::timeout, view_, &QWebEngineView::stop);
    connect(page_, &QWebEnginePage::loadStarted, loadTimeout_, qOverload<>(&QTimer::start));
    connect(page_, &QWebEnginePage::loadFinished, loadTimeout_, &QTimer::stop);
    view_->setPage(page_);
    layout->addWidget(view_);
    restoreFrame();
    view_->load(ShowSchemeHandler::showURL());
}

// The view goes before its page, the page before its profile, and the profile before the handler it
// names.
ShowWindow::~ShowWindow()
{
    loadTimeout_->stop();
    delete window_;
    delete page_;
    delete profile_;
    delete handler_;
}

QWidget& ShowWindow::window() const { return *window_; }

QWebEnginePage& ShowWindow::page() const { return *page_; }

void ShowWindow::bringToFront()
{
    if (window_->isMinimized())
        window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void ShowWindow::restoreFrame()
{
    const QByteArray frame = appSettings()->value(QLatin1String(frameKey)).toByteArray();
    if (!frame.isEmpty() && window_->restoreGeometry(frame))
        return;
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect available = screen != nullptr ? screen->availableGeometry() : QRect(0, 0, width, height);
    const QSize size(std::min(width, available.width()), std::min(height, available.height()));
    window_->resize(size);
    window_->move(available.center() - QPoint(size.width() / 2, size.height() / 2));
}

void ShowWindow::saveFrame() const
{
    // A full-screen window keeps the frame it had before.
    if (!window_->isFullScreen())
        appSettings()->setValue(QLatin1String(frameKey), window_->saveGeometry());
}

void ShowWindow::windowWillClose()
{
    loadTimeout_->stop();
    if (view_ != nullptr)
        view_->stop();
    saveFrame();
    auto& windows = registry();
    const auto found = windows.find(project_);
    if (found != windows.end() && found->second.get() == this) {
        found->second.release();
        windows.erase(found);
        // Not while its own window is still handling the close.
        deleteLater();
    }
}

void ShowWindow::closeForStudio()
{
    QWindow* next = nullptr;
    const QWindow* own = window_->windowHandle();
    for (QWindow* window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window != own && window->isVisible() && (type == Qt::Window || type == Qt::Dialog)) {
            next = window;
            break;
        }
    }
    const QPointer<QWindow> studio = next;
    window_->close();
    if (studio) {
        studio->raise();
        studio->requestActivate();
    }
}

void ShowWindow::rendererEnded()
{
    if (!reloadLimit_.allow(ReloadLimit::Clock::now()))
        return;
    ++reloads_;
    view_->reload();
}

}  // namespace rirazovar
