#include "show-support/show_scheme_handler.h"

#include <QFile>
#include <QLocale>
#include <QUrlQuery>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlScheme>
#include <array>
#include <utility>

#include "engine/core/python_float.h"
#include "engine/core/url.h"
#include "show-support/show_scheme_reply.h"

namespace rirazovar {

namespace {

// The value of a request header, its name compared without regard to case.
std::optional<std::string> headerValue(const QMap<QByteArray, QByteArray>& headers, const QByteArray& name)
{
    for (auto it = headers.cbegin(); it != headers.cend(); ++it)
        if (it.key().compare(name, Qt::CaseInsensitive) == 0)
            return it.value().toStdString();
    return std::nullopt;
}

}  // namespace

void registerShowScheme()
{
    QWebEngineUrlScheme studio(ShowSchemeHandler::scheme);
    studio.setSyntax(QWebEngineUrlScheme::Syntax::Host);
    // Not CorsEnabled: the web engine would then let any origin read the show's answers.
    studio.setFlags(QWebEngineUrlScheme::SecureScheme);
    QWebEngineUrlScheme::registerScheme(studio);
}

std::function<QStringList()> ShowSchemeHandler::preferredLocalizations = [] { return QLocale().uiLanguages(); };

ShowSchemeHandler::ShowSchemeHandler(std::shared_ptr<const ShowServer> server, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent), server_(std::move(server))
{
    requests_.setObjectName(QStringLiteral("show.requests"));
}

ShowSchemeHandler::~ShowSchemeHandler()
{
    requests_.clear();
    requests_.waitForDone();
}

QString ShowSchemeHandler::language()
{
    static const std::array<QString, 7> spoken{"en", "nl", "es", "de", "fr", "pt", "it"};
    const QStringList preferred = preferredLocalizations ? preferredLocalizations() : QStringList();
    if (preferred.isEmpty())
        return QStringLiteral("en");
    const QString code = preferred.first().left(2);
    return std::find(spoken.begin(), spoken.end(), code) != spoken.end() ? code : QStringLiteral("en");
}

ShowSchemeHandler::Navigation ShowSchemeHandler::navigation(const QUrl& url, bool isMainFrame, bool clickedLink)
{
    const QString urlScheme = url.scheme();
    if (urlScheme != QLatin1String(scheme)) {
        if (urlScheme == QLatin1String("about") || urlScheme == QLatin1String("blob") || urlScheme == QLatin1String("data"))
            return Navigation::allow;
        if (!isMainFrame && urlScheme == QLatin1String("https"))
            return Navigation::allow;
        if (clickedLink && isPlainHTTPS(url))
            return Navigation::openInBrowser;
        return Navigation::cancel;
    }
    if (!isMainFrame)
        return Navigation::allow;
    // The page may reload itself with other switches: its query is not looked at.
    if (url.path(QUrl::FullyEncoded) == QLatin1String("/show"))
        return Navigation::allow;
    return Navigation::otherShowAddress;
}

bool ShowSchemeHandler::isPlainHTTPS(const QUrl& url)
{
    const auto parsed = Url::parse(url.toString(QUrl::FullyEncoded).toStdString());
    return parsed && parsed->isPlainHTTPS();
}

QUrl ShowSchemeHandler::showURL()
{
    QStringList scenes;
    for (const std::string& id : ShowVideo::offeredScenes())
        scenes << QString::fromStdString(id);
    return QUrl(QStringLiteral("studio://show/show?lang=") + language() + QStringLiteral("&scenes=") + scenes.join(u','));
}

QUrl ShowSchemeHandler::renderURL(const QString& mode, const ShowVideo::Options& options, std::optional<std::int64_t> width,
                                  std::optional<double> dpr)
{
    QUrlQuery query;
    for (const auto& [name, value] : options.queryItems(mode.toStdString(), language().toStdString()))
        query.addQueryItem(QString::fromStdString(name), QString::fromStdString(value));
    if (width)
        query.addQueryItem(QStringLiteral("width"), QString::number(*width));
    if (dpr)
        query.addQueryItem(QStringLiteral("dpr"), QString::fromStdString(PythonFloat::repr(*dpr)));
    QUrl url(QStringLiteral("studio://show/show"));
    url.setQuery(query);
    return url;
}

void ShowSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QUrl url = job->requestUrl();
    if (!url.isValid()) {
        job->fail(QWebEngineUrlRequestJob::UrlInvalid);
        return;
    }
    // Only the show's host, asked by the show's own pages (or by the opening navigation, which has no
    // initiator); a frame of another origin inside the show gets nothing.
    const QUrl initiator = job->initiator();
    if (url.host() != QLatin1String("show") ||
        (!initiator.isEmpty() && initiator.toString(QUrl::FullyEncoded) != QLatin1String(origin))) {
        job->fail(QWebEngineUrlRequestJob::RequestDenied);
        return;
    }
    QString path = url.path(QUrl::FullyEncoded);
    if (path.isEmpty())
        path = QStringLiteral("/");
    const std::optional<std::string> range = headerValue(job->requestHeaders(), QByteArrayLiteral("Range"));

    active_.insert(job);
    connect(job, &QObject::destroyed, this, [this, job] { active_.remove(job); });
    requests_.start([this, server = server_, job, path = path.toStdString(), range] {
        ShowServer::Response response = server->respond(path, range);
        // The answer moves on to the GUI thread and into the reply: its body is never copied.
        QMetaObject::invokeMethod(
            this, [this, job, range, response = std::move(response)]() mutable { deliver(job, std::move(response), range); },
            Qt::QueuedConnection);
    });
}

void ShowSchemeHandler::deliver(QWebEngineUrlRequestJob* job, ShowServer::Response response,
                                const std::optional<std::string>& range)
{
    if (!active_.remove(job))
        return;  // the web view stopped the request meanwhile; the job is gone
    ShowSchemeReply reply = showSchemeReply(std::move(response), range);
    if (reply.error != QWebEngineUrlRequestJob::NoError) {
        job->fail(reply.error);
        return;
    }
    QIODevice* device = nullptr;
    if (reply.file) {
        // The web engine reads the file on its own thread and cuts the request's range from it. A file
        // that changed its length since the server measured it could make that range one it cannot
        // satisfy: refused instead.
        auto* file = new QFile(QString::fromStdString(reply.file->file.string()));
        if (!file->open(QIODevice::ReadOnly) || file->size() != reply.file->fileSize) {
            delete file;
            job->fail(QWebEngineUrlRequestJob::RequestFailed);
            return;
        }
        device = file;
    } else {
        device = new ShowReplyBody(std::move(reply.body));
    }
    // The web engine does not own the device; it reads it until the job is gone.
    connect(job, &QObject::destroyed, device, &QObject::deleteLater);
    job->reply(reply.contentType, device);
}

}  // namespace rirazovar
