#include "app/ordering/purchases.h"

#include <curl/curl.h>

#include <QCoreApplication>
#include <QPromise>
#include <QTimer>
#include <QtConcurrent/QtConcurrentRun>
#include <array>
#include <atomic>
#include <type_traits>
#include <utility>

#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/task_cancellation.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"

namespace rirazovar::Purchases {

namespace {

struct LegalPages {
    const char* language;
    const char* terms;
    const char* withdraw;
    const char* company;
    const char* privacy;
};

constexpr std::array<LegalPages, 7> legalPages{{
    {"en", "terms", "withdraw", "company", "privacy"},
    {"nl", "voorwaarden", "herroepen", "bedrijfsgegevens", "privacy"},
    {"es", "condiciones", "desistimiento", "aviso-legal", "privacidad"},
    {"de", "agb", "widerruf", "impressum", "datenschutz"},
    {"fr", "conditions", "retractation", "mentions-legales", "confidentialite"},
    {"pt", "termos", "livre-resolucao", "informacao-legal", "privacidade"},
    {"it", "condizioni", "recesso", "note-legali", "privacy"},
}};

// One call of the engine's client on a pool thread. The client is made here, on the GUI thread, from
// the configuration and the language as they are now. Its cancel flag is set when the caller's task
// is cancelled or let go, and when the time-out (if any) passes; the watch that does so lives on the
// GUI thread until the call ends. The future finishes on the GUI thread.
template <typename Result, typename Work>
QFuture<Result> runCall(Work work, const std::shared_ptr<TaskCancellation>& cancellation,
                        std::optional<std::chrono::milliseconds> timeout)
{
    auto stop = std::make_shared<std::atomic<bool>>(false);
    auto deadlinePassed = std::make_shared<std::atomic<bool>>(false);
    QObject* application = QCoreApplication::instance();
    auto* watch = new QObject(application);
    if (cancellation) {
        const auto end = [stop] { stop->store(true); };
        if (cancellation->isCancelled())
            end();
        QObject::connect(cancellation.get(), &TaskCancellation::cancelled, watch, end);
        QObject::connect(cancellation.get(), &QObject::destroyed, watch, end);
    }
    if (timeout) {
        QTimer::singleShot(*timeout, watch, [stop, deadlinePassed] {
            deadlinePassed->store(true);
            stop->store(true);
        });
    }

    CheckoutClient client(apiBase(), languageCode().toStdString());
    client.setCertificateAuthorities(configuration().certificateAuthorities);
    client.setLimits(configuration().limits);
    client.setCancelFlag(stop);
    QFuture<Result> running =
        QtConcurrent::run([client = std::move(client), work = std::move(work), deadlinePassed](QPromise<Result>& promise) {
            try {
                if constexpr (std::is_void_v<Result>)
                    work(client);
                else
                    promise.addResult(work(client));
            } catch (const CheckoutClient::TransportError& failure) {
                promise.setException(std::make_exception_ptr(TransportError::from(failure, deadlinePassed->load())));
            } catch (...) {
                // Refusals, the terms parser's errors and the print file's errors reach the caller as
                // they are.
                promise.setException(std::current_exception());
            }
        });
    return running.then(application, [watch](QFuture<Result> done) {
        delete watch;
        // Gives the result, or throws the call's failure into the future this returns.
        if constexpr (std::is_void_v<Result>)
            done.waitForFinished();
        else
            return done.result();
    });
}

}  // namespace

TransportError::TransportError(Kind kind, int code, std::string message)
    : kind(kind), code(code), message(std::move(message))
{
}

TransportError TransportError::from(const CheckoutClient::TransportError& failure, bool deadlinePassed)
{
    // Every screen shows the message as it stands (through ErrorText::friendly, which leaves a plain
    // sentence alone), so it is the user's sentence already. libcurl's own text names addresses, ports
    // and the library's terms, in English: it goes nowhere. Nothing is logged; the caller decides what
    // to show.
    const auto worded = [&](Kind kind, std::string text) {
        return TransportError(kind, failure.code, std::move(text));
    };
    switch (failure.code) {
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return worded(Kind::noConnection, localized("No internet connection. Connect and try again."));
    case CURLE_COULDNT_CONNECT:
        return worded(Kind::unreachable,
                      localized("The server can’t be reached right now. Try again in a moment."));
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_SSL_CLIENTCERT:
    case CURLE_USE_SSL_FAILED:
        return worded(Kind::insecure, localized("A secure connection to the server can’t be made. Check this "
                                                "computer’s date and time, then try again."));
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        return worded(Kind::connectionLost, localized("No internet connection. Connect and try again."));
    case CURLE_OPERATION_TIMEDOUT:
        return worded(Kind::timedOut, localized("The server took too long to answer. Try again in a moment."));
    case CURLE_ABORTED_BY_CALLBACK:
        if (deadlinePassed)
            return worded(Kind::timedOut, localized("The server took too long to answer. Try again in a moment."));
        return worded(Kind::cancelled, localized("The request was cancelled."));
    case CURLE_FILESIZE_EXCEEDED:
        return worded(Kind::other,
                      localized("The server’s answer could not be read. Try again in a moment."));
    default:
        return worded(Kind::other, localized("Something went wrong."));
    }
}

Configuration& configuration()
{
    static Configuration configuration{QStringLiteral(RIRAZOVAR_API_BASE), std::nullopt};
    return configuration;
}

std::optional<Url> apiBase()
{
    const QString text = configuration().apiBase;
    if (text.isEmpty())
        return std::nullopt;
    auto url = Url::parse(text.toStdString());
    if (!url || !url->isPlainHTTPS())
        return std::nullopt;
    return url;
}

QString languageCode()
{
    const QString code = appLanguageCode().left(2);
    return isAppLanguage(code) ? code : QStringLiteral("en");
}

QString installID()
{
    static const QString key = QStringLiteral("installID");
    const auto settings = appSettings();
    const QVariant stored = settings->value(key);
    if (stored.typeId() == QMetaType::QString && !stored.toString().isEmpty())
        return stored.toString();
    const QString made = QString::fromStdString(randomUUID()).toLower();
    settings->setValue(key, made);
    return made;
}

QString websiteHost()
{
    const auto base = apiBase();
    if (!base || !base->host() || base->host()->empty())
        return QStringLiteral(RIRAZOVAR_WEB_HOST);
    return QString::fromStdString(*base->host()).replace(QLatin1String("api."), QLatin1String("www."));
}

QString legalPageSlug(const QString& language, const QString& page)
{
    for (const auto& pages : legalPages) {
        if (language != QLatin1String(pages.language))
            continue;
        if (page == QLatin1String("terms"))
            return QString::fromLatin1(pages.terms);
        if (page == QLatin1String("withdraw"))
            return QString::fromLatin1(pages.withdraw);
        if (page == QLatin1String("company"))
            return QString::fromLatin1(pages.company);
        if (page == QLatin1String("privacy"))
            return QString::fromLatin1(pages.privacy);
    }
    return page;
}

QUrl websiteURL(const QString& page)
{
    const QString language = languageCode();
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(websiteHost());
    url.setPath(QLatin1Char('/') + language + QLatin1Char('/') + legalPageSlug(language, page) + QLatin1Char('/'));
    return url;
}

QFuture<JSON> request(std::string method, std::string path, std::vector<QueryItem> query, std::optional<JSON> body,
                      std::optional<std::string> idempotency, const std::shared_ptr<TaskCancellation>& cancellation)
{
    return runCall<JSON>(
        [method = std::move(method), path = std::move(path), query = std::move(query), body = std::move(body),
         idempotency = std::move(idempotency)](const CheckoutClient& client) {
            return client.request(method, path, query, body, idempotency);
        },
        cancellation, configuration().requestTimeout);
}

QFuture<JSON> checkoutStatus(const std::string& checkout, const std::shared_ptr<TaskCancellation>& cancellation)
{
    return runCall<JSON>([checkout](const CheckoutClient& client) { return client.checkoutStatus(checkout); },
                         cancellation, configuration().requestTimeout);
}

QFuture<void> uploadPrintPDF(const std::filesystem::path& file, const std::string& checkout, const std::string& profile,
                             const std::shared_ptr<TaskCancellation>& cancellation)
{
    return runCall<void>([file, checkout, profile](const CheckoutClient& client) {
        client.uploadPrintPDF(file, checkout, profile);
    }, cancellation, std::nullopt);
}

QFuture<CheckoutContract> currentTerms(const std::shared_ptr<TaskCancellation>& cancellation)
{
    return runCall<CheckoutContract>([](const CheckoutClient& client) { return client.currentContract(); },
                                     cancellation, configuration().requestTimeout);
}

}  // namespace rirazovar::Purchases
