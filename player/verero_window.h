#pragma once
// The show window: one show package playing in a web view, served by its own ShowServer behind its own
// "studio" scheme handler in an off-the-record web profile of its own, with the TV buttons floating over
// the page's top-right corner. VereroWindow belongs to each show window and keeps the page to its own
// show: the main frame only ever shows the show page; frames of the show and https content (maps,
// embeds) load as frames; a clicked https link goes to the desktop's browser; everything else goes
// nowhere. It lets the page choose an audio file, reloads the page when the renderer ends, and stops a
// load still pending after 60 seconds. Everything here lives on the GUI thread.
#include <QObject>
#include <QPointer>
#include <QTimer>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>

class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace rirazovar {

class PlayerWindow;
class ShowSchemeHandler;

class VereroWindow : public QObject {
    Q_OBJECT
public:
    // What becomes of a navigation: it loads, it goes nowhere, or it goes nowhere and its address opens
    // in the desktop's browser.
    enum class Decision { allow, cancel, openInBrowser };

    // Hides the links back to the studio and keeps the wordmark from taking the pointer; run in the main
    // frame once its document is ready.
    static constexpr const char* styleScript =
        "const s=document.createElement('style');s.textContent='.studio-link{display:none!important}"
        ".wordmark{pointer-events:none}';document.documentElement.appendChild(s);";
    static constexpr int width = 1280;
    static constexpr int height = 760;
    static constexpr int loadTimeoutMilliseconds = 60'000;
    // Where the TV buttons lie over the page: in from the right edge, down from the top.
    static constexpr int buttonsInset = 14;
    static constexpr int buttonsTop = 8;

    // Opens an address in the desktop's browser: QDesktopServices unless replaced.
    using Opener = std::function<void(const QUrl& url)>;
    [[nodiscard]] static Opener& opener();
    // The show web application the windows serve (Resources/app/web unless replaced).
    [[nodiscard]] static std::function<std::filesystem::path()>& webFolder();
    // Chooses the music a page's file input asks for: an audio file, or none. A dialog of its own while
    // the page plays on, unless replaced.
    [[nodiscard]] static std::function<QList<QUrl>()>& audioPanel();

    // The decision on a navigation of the page: the show page's rules (ShowSchemeHandler::navigation),
    // where any other address of the show goes nowhere.
    [[nodiscard]] static Decision navigationDecision(const QUrl& url, bool isMainFrame, bool clickedLink);
    // Whether a new window the page asks for opens its address in the browser (a plain https one). No
    // window or view is made either way.
    [[nodiscard]] static bool opensNewWindowInBrowser(const QUrl& url);

    // A new show window for the package, centred, not yet shown, its page already asked for.
    [[nodiscard]] static PlayerWindow* makeWindow(const std::filesystem::path& package, const QString& title);
    // The delegates of the open show windows, by window: each lives until its window closes.
    [[nodiscard]] static std::map<const QWidget*, std::unique_ptr<VereroWindow>>& windowDelegates();
    // What a closing show window does: its page stops at once and its delegate (with the page, profile,
    // server and handler) is let go.
    static void unregisterOnClose(QWebEngineView* view, QWidget* window);

    ~VereroWindow() override;

    // The window this delegate belongs to; none once it has gone.
    QPointer<QWidget> window;
    [[nodiscard]] QWebEnginePage& page() const { return *page_; }

private:
    class Page;
    VereroWindow(const std::filesystem::path& package, const std::filesystem::path& web);

    // Declared in the order they must outlive each other: the handler, the profile, then the page.
    std::unique_ptr<ShowSchemeHandler> handler_;
    std::unique_ptr<QWebEngineProfile> profile_;
    std::unique_ptr<QWebEnginePage> page_;
    QTimer loadTimeout_;
    bool madeFullScreen_ = false;
};

}  // namespace rirazovar
