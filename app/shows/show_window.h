#pragma once
// The show of a project in a window of its own: a web view of the show page, served for that project by
// its own ShowServer behind its own "studio" scheme handler, in an off-the-record web profile of its own
// (a profile holds one handler per scheme). One window per project: asking again brings the open one to
// the front. The window keeps the show inside the application: only the show page loads in its main
// frame, embedded pages (the maps) in frames; a clicked link to a web site opens in the desktop's
// browser, and a link to another page of the show closes the window. The page's file input chooses the
// music; autoplay and full screen are allowed.
//
// The registry of open windows (project folder → ShowWindow) holds the only reference to each, and so
// keeps its view, handler and server alive while the window is open. Everything here lives on the GUI
// thread.
#include <QObject>
#include <QUrl>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "app/shows/reload_limit.h"

class QFileDialog;
class QTimer;
class QWebEnginePage;
class QWebEngineProfile;
class QWebEngineView;
class QWidget;

namespace rirazovar {

class ShowSchemeHandler;
class ShowServer;

class ShowWindow : public QObject {
    Q_OBJECT
public:
    // What becomes of a navigation: it loads, it is refused, it is refused and its address opened in the
    // desktop's browser, or it is refused and the show window closes.
    enum class Decision { allow, cancel, openInBrowser, close };
    // How a navigation came about, as far as the rules care.
    enum class Navigation { clickedLink, other };

    // Opens an address in the desktop's browser: QDesktopServices unless replaced.
    using Opener = std::function<void(const QUrl& url)>;
    [[nodiscard]] static Opener& opener();

    // The settings key of the window's frame, one for every project's show window.
    static constexpr const char* frameKey = "RevividiZado";
    static constexpr int width = 1280;
    static constexpr int height = 800;
    // A renderer that ends is reloaded at most this often within a minute.
    static constexpr std::size_t reloadsPerMinute = 3;

    // Shows the show of a project folder: brings the project's open window to the front, or makes one.
    static ShowWindow& open(const std::filesystem::path& project);
    // The open window of a project folder (by its standardised path), or none.
    [[nodiscard]] static ShowWindow* find(const std::filesystem::path& project);
    // The open windows, in no order.
    [[nodiscard]] static std::vector<ShowWindow*> openWindows();
    // Closes every show window at once, as the application ends.
    static void closeAll();
    // The folder as an absolute path without "." or ".." components or a trailing separator, symbolic
    // links left as they are: the registry's key.
    [[nodiscard]] static std::filesystem::path standardized(const std::filesystem::path& project);

    // The show page's navigation rules (ShowSchemeHandler::navigation); any other address of the show in
    // the main frame closes the window.
    [[nodiscard]] static Decision policy(const QUrl& url, Navigation type, bool isMainFrame);
    // An address of plain https: the scheme "https" and a host.
    [[nodiscard]] static bool isPlainHTTPS(const QUrl& url);
    // The chooser of the page's file input, whatever the page asks: one existing file of an audio type,
    // window-modal over the show window, made as the window's child.
    [[nodiscard]] static QFileDialog* musicDialog(QWidget* window);

    // Builds the window, its web view and its server, and starts loading the show (`project` already
    // standardised). Callers use open().
    explicit ShowWindow(std::filesystem::path project);
    ~ShowWindow() override;

    [[nodiscard]] const std::filesystem::path& project() const { return project_; }
    [[nodiscard]] QWidget& window() const;
    // The page and its view, only where the web engine started (showWebEngineCanStart); else the window
    // says why the show cannot play.
    [[nodiscard]] QWebEngineView& webView() const { return *view_; }
    [[nodiscard]] QWebEnginePage& page() const;
    [[nodiscard]] std::shared_ptr<const ShowServer> server() const { return server_; }
    // How often the page was reloaded because its renderer ended.
    [[nodiscard]] int reloads() const { return reloads_; }

private:
    class Frame;
    class Page;

    void bringToFront();
    // The window is closing (by the user or by rule 6): the view stops, the frame is kept, and the
    // window leaves the registry, which lets it go.
    void windowWillClose();
    void rendererEnded();
    // Closes the window, then brings the first other visible window of the application to the front.
    void closeForStudio();
    void restoreFrame();
    void saveFrame() const;

    std::filesystem::path project_;
    std::shared_ptr<const ShowServer> server_;
    // The web parts: none where the web engine cannot start (showWebEngineCanStart).
    ShowSchemeHandler* handler_ = nullptr;
    QWebEngineProfile* profile_ = nullptr;
    Page* page_ = nullptr;
    Frame* window_;
    QWebEngineView* view_ = nullptr;
    QTimer* loadTimeout_;
    ReloadLimit reloadLimit_;
    int reloads_ = 0;
};

}  // namespace rirazovar
