#include "player/verero_window.h"

#include <QDesktopServices>
#include <QEvent>
#include <QEventLoop>
#include <QFileDialog>
#include <QVBoxLayout>
#include <QWebEngineFullScreenRequest>
#include <QWebEngineNewWindowRequest>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineSettings>
#include <QWebEngineView>

#include "player/player_window.h"
#include "player/tv_buttons.h"
#include "show-support/icu_locale_kept.h"
#include "show-support/localized.h"
#include "show-support/show_scheme_handler.h"
#include "show-support/show_web_engine.h"

namespace rirazovar {

namespace {

// The audio files the page may be given: those Qt Multimedia and the web engine commonly play.
const QStringList audioPatterns = {"*.mp3", "*.m4a", "*.aac", "*.wav", "*.aif", "*.aiff", "*.flac", "*.ogg", "*.oga", "*.opus"};

}  // namespace

// The web engine's side of the delegate: its navigation, file-input and window requests reach the
// window's VereroWindow.
class VereroWindow::Page : public QWebEnginePage {
public:
    explicit Page(QWebEngineProfile* profile) : QWebEnginePage(profile) {}

protected:
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        switch (navigationDecision(url, isMainFrame, type == NavigationTypeLinkClicked)) {
        case Decision::allow: return true;
        case Decision::openInBrowser: opener()(url); return false;
        case Decision::cancel: return false;
        }
        return false;
    }

    // The page's requested options (several files, folders) are not followed: one audio file or none.
    QStringList chooseFiles(FileSelectionMode, const QStringList&, const QStringList&) override
    {
        QStringList files;
        for (const QUrl& url : audioPanel()())
            files << url.toLocalFile();
        return files;
    }
};

VereroWindow::Opener& VereroWindow::opener()
{
    static Opener open = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return open;
}

std::function<std::filesystem::path()>& VereroWindow::webFolder()
{
    // The show web application, as the build assembles it into Resources/app/web.
    static std::function<std::filesystem::path()> folder = [] { return playerResourcesFolder() / "web"; };
    return folder;
}

std::function<QList<QUrl>()>& VereroWindow::audioPanel()
{
    static std::function<QList<QUrl>()> panel = [] {
        QFileDialog dialog;
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        dialog.setNameFilter(ui::localized("Audio") + QStringLiteral(" (") + audioPatterns.join(u' ') + u')');
        dialog.setWindowModality(Qt::NonModal);
        QEventLoop wait;
        QObject::connect(&dialog, &QFileDialog::finished, &wait, &QEventLoop::quit);
        dialog.show();
        wait.exec();
        return dialog.result() == QDialog::Accepted ? dialog.selectedUrls() : QList<QUrl>();
    };
    return panel;
}

VereroWindow::Decision VereroWindow::navigationDecision(const QUrl& url, bool isMainFrame, bool clickedLink)
{
    // The player has no studio to return to: any other address of the show goes nowhere.
    switch (ShowSchemeHandler::navigation(url, isMainFrame, clickedLink)) {
    case ShowSchemeHandler::Navigation::allow: return Decision::allow;
    case ShowSchemeHandler::Navigation::openInBrowser: return Decision::openInBrowser;
    case ShowSchemeHandler::Navigation::otherShowAddress:
    case ShowSchemeHandler::Navigation::cancel: break;
    }
    return Decision::cancel;
}

bool VereroWindow::opensNewWindowInBrowser(const QUrl& url) { return ShowSchemeHandler::isPlainHTTPS(url); }

std::map<const QWidget*, std::unique_ptr<VereroWindow>>& VereroWindow::windowDelegates()
{
    static std::map<const QWidget*, std::unique_ptr<VereroWindow>> delegates;
    return delegates;
}

VereroWindow::VereroWindow(const std::filesystem::path& package, const std::filesystem::path& web)
    : handler_(std::make_unique<ShowSchemeHandler>(std::make_shared<const ShowServer>(package, web))),
      // A profile without a storage name is off the record: nothing of the page reaches the disk.
      profile_(keepingIcuLocale([] { return std::make_unique<QWebEngineProfile>(); })),
      page_(std::make_unique<Page>(profile_.get()))
{
    profile_->installUrlSchemeHandler(ShowSchemeHandler::scheme, handler_.get());
    page_->settings()->setAttribute(QWebEngineSettings::FullScreenSupportEnabled, true);
    page_->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);

    QWebEngineScript style;
    style.setName(QStringLiteral("player-style"));
    style.setSourceCode(QString::fromLatin1(styleScript));
    style.setInjectionPoint(QWebEngineScript::DocumentReady);
    style.setRunsOnSubFrames(false);
    style.setWorldId(QWebEngineScript::MainWorld);
    page_->scripts().insert(style);

    // A new window is never made: its plain https address goes to the browser.
    connect(page_.get(), &QWebEnginePage::newWindowRequested, this, [](QWebEngineNewWindowRequest& request) {
        if (opensNewWindowInBrowser(request.requestedUrl()))
            opener()(request.requestedUrl());
    });
    connect(page_.get(), &QWebEnginePage::renderProcessTerminated, this, [this] { page_->triggerAction(QWebEnginePage::Reload); });
    // An element of the page (the show's video, the whole show) goes full screen with the window.
    connect(page_.get(), &QWebEnginePage::fullScreenRequested, this, [this](QWebEngineFullScreenRequest request) {
        request.accept();
        if (window == nullptr)
            return;
        if (request.toggleOn() && !window->isFullScreen()) {
            madeFullScreen_ = true;
            window->showFullScreen();
        } else if (!request.toggleOn() && madeFullScreen_) {
            madeFullScreen_ = false;
            window->showNormal();
        }
    });

    loadTimeout_.setSingleShot(true);
    loadTimeout_.setInterval(loadTimeoutMilliseconds);
    connect(&loadTimeout_, &QTimer::timeout, this, [this] { page_->triggerAction(QWebEnginePage::Stop); });
    connect(page_.get(), &QWebEnginePage::loadStarted, &loadTimeout_, qOverload<>(&QTimer::start));
    connect(page_.get(), &QWebEnginePage::loadFinished, &loadTimeout_, &QTimer::stop);
}

VereroWindow::~VereroWindow() { loadTimeout_.stop(); }

PlayerWindow* VereroWindow::makeWindow(const std::filesystem::path& package, const QString& title)
{
    auto* window = new PlayerWindow;
    window->setObjectName(QStringLiteral("showWindow"));
    window->setWindowTitle(title);
    window->resize(width, height);
    if (!showWebEngineCanStart()) {
        // Starting the web engine would end the whole player: the window says why it cannot play.
        auto* layout = new QVBoxLayout(window);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(makeShowUnavailableView(window));
        window->centre();
        return window;
    }

    std::unique_ptr<VereroWindow> delegate(new VereroWindow(package, webFolder()()));
    delegate->window = window;
    auto* view = new QWebEngineView(window);
    view->setObjectName(QStringLiteral("showView"));
    view->setPage(delegate->page_.get());
    windowDelegates()[window] = std::move(delegate);

    // The page fills the window; the TV buttons lie above it in the top-right corner, 14 points in and 8
    // down, which the page leaves free of its own controls.
    auto* buttons = new TVButtons(window, window);
    const auto place = [window, view, buttons] {
        view->setGeometry(window->rect());
        buttons->adjustSize();
        buttons->move(window->width() - buttons->width() - buttonsInset, buttonsTop);
        buttons->raise();
    };
    class Placer : public QObject {
    public:
        explicit Placer(std::function<void()> place, QObject* parent) : QObject(parent), place_(std::move(place)) {}
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::Resize || event->type() == QEvent::LayoutRequest)
                place_();
            return false;
        }

    private:
        std::function<void()> place_;
    };
    window->installEventFilter(new Placer(place, window));
    buttons->installEventFilter(new Placer(place, buttons));
    place();
    window->centre();

    view->load(ShowSchemeHandler::showURL());
    connect(window, &PlayerWindow::willClose, window, [view, window] { unregisterOnClose(view, window); },
            Qt::SingleShotConnection);
    return window;
}

void VereroWindow::unregisterOnClose(QWebEngineView* view, QWidget* window)
{
    view->stop();
    // The view goes before its page.
    delete view;
    windowDelegates().erase(window);
}

}  // namespace rirazovar
