#pragma once
// The "studio" URL scheme: every request of the show page in a web view goes to a ShowServer, which
// knows the project or the show package, and its answer comes back as the web view's reply. Nothing
// listens on the network: only the web views of this process reach the show, and the handler answers
// only the host "show" and the show's own pages, so a frame of another origin (a map inside the show)
// cannot read the project. The server's work runs on the handler's own pool "show.requests"; replies
// are handed over on the GUI thread.
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QThreadPool>
#include <QUrl>
#include <QWebEngineUrlSchemeHandler>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/shows/show_server.h"
#include "engine/shows/show_video_options.h"

class QWebEngineUrlRequestJob;

namespace rirazovar {

// Registers the scheme with the web engine: a secure scheme with a host, so that the page is a secure
// context. Both programs call it once, before the QApplication exists.
void registerShowScheme();

class ShowSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    static constexpr const char* scheme = "studio";
    static constexpr const char* origin = "studio://show";

    explicit ShowSchemeHandler(std::shared_ptr<const ShowServer> server, QObject* parent = nullptr);
    // Waits for the server's work under way; answers not yet handed over are dropped.
    ~ShowSchemeHandler() override;

    [[nodiscard]] const ShowServer& server() const { return *server_; }

    // The user's preferred languages, most preferred first, as tags ("nl-NL"). By default the default
    // locale's, which the application sets to its interface language at start; the player and tests
    // may put their own.
    static std::function<QStringList()> preferredLocalizations;
    // The page's language: the first two letters of the first preferred language when they are one of
    // "en", "nl", "es", "de", "fr", "pt", "it"; "en" otherwise.
    [[nodiscard]] static QString language();
    // studio://show/show?lang=<language>&scenes=<the offered scenes>: where a show window opens the show.
    [[nodiscard]] static QUrl showURL();
    // studio://show/show with the recording switches of the options for a scene (mode), then the width and
    // the device pixel ratio when given: where the video recorder opens the show.
    [[nodiscard]] static QUrl renderURL(const QString& mode, const ShowVideo::Options& options,
                                        std::optional<std::int64_t> width = std::nullopt,
                                        std::optional<double> dpr = std::nullopt);

    // What becomes of a navigation of a show page; the first rule that matches decides:
    //   1. about, blob and data load in any frame;
    //   2. https loads in a frame, never in the main frame;
    //   3. every other scheme is refused; a clicked link to a plain https address opens in the browser;
    //   4. the show's own addresses load in frames;
    //   5. in the main frame, the show page (path "/show", whatever its query) loads;
    //   6. any other address of the show in the main frame leaves the show (otherShowAddress).
    enum class Navigation { allow, cancel, openInBrowser, otherShowAddress };
    [[nodiscard]] static Navigation navigation(const QUrl& url, bool isMainFrame, bool clickedLink);
    // An address of plain https: the scheme "https" and a host.
    [[nodiscard]] static bool isPlainHTTPS(const QUrl& url);

    void requestStarted(QWebEngineUrlRequestJob* job) override;

    // The requests started and neither stopped by the web view nor answered yet.
    [[nodiscard]] int activeCount() const { return static_cast<int>(active_.size()); }
    // The pool the server's work runs on (named "show.requests").
    [[nodiscard]] QThreadPool& requestPool() { return requests_; }

private:
    void deliver(QWebEngineUrlRequestJob* job, ShowServer::Response response, const std::optional<std::string>& range);

    std::shared_ptr<const ShowServer> server_;
    QThreadPool requests_;
    // The jobs that started and are neither stopped nor answered; only touched on the GUI thread. A job
    // that the web view stops is destroyed, and leaves the set then.
    QSet<const QObject*> active_;
};

}  // namespace rirazovar
