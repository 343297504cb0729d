#pragma once
// The application's one road to the maker's shop service: where the service is, the requests the order
// screens send (quotes, checkouts, order status, terms of sale, the print file's upload), and the values
// of this installation that the maker's services are given (the install id, the shop's language, the
// addresses of the legal pages).
//
// Each call makes an engine CheckoutClient for the service as configured now and runs it on a pool
// thread; the QFuture it returns finishes on the GUI thread, with the answer or with the failure: an
// APIError (a refusal), a TransportError (no answer), the terms parser's EngineError, or a file
// system error of the print file. A call's TaskCancellation, when one is given, ends its transfer once
// it is cancelled or let go.
#include <QFuture>
#include <QString>
#include <QUrl>
#include <chrono>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/url.h"
#include "engine/print/checkout_client.h"
#include "engine/print/terms_of_sale.h"

namespace rirazovar {

class TaskCancellation;

namespace Purchases {

// A refusal of the service (its status, its "error" or the client's own code, and the message to show
// as it stands) or of the client itself ("offline": no service, "invalid": no usable upload target,
// "upload": the storage refused the file).
using APIError = CheckoutClient::APIError;
using QueryItem = CheckoutClient::QueryItem;

// No answer came. The kind says why, for the screens that treat some causes apart (a cancelled quote is
// no failure); the message says it to the user in a sentence of the interface language. The network
// library's own text never reaches the user, and no failure is logged.
class TransportError : public std::exception {
public:
    enum class Kind {
        noConnection,    // the service's host could not be resolved
        unreachable,     // the host refused the connection, or could not be reached
        insecure,        // no secure connection: a certificate refused, the handshake failed
        connectionLost,  // sending or receiving failed, the answer was empty or broke off
        timedOut,
        cancelled,       // the call's task ended
        other,           // anything else (an answer too large, an address that cannot be formed …)
    };

    TransportError(Kind kind, int code, std::string message);
    // The engine's failure in the user's words; `deadlinePassed` tells a call ended by its own time-out
    // from one whose task ended.
    [[nodiscard]] static TransportError from(const CheckoutClient::TransportError& failure, bool deadlinePassed);

    Kind kind;
    int code;  // libcurl's CURLcode
    std::string message;  // localised

    [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }
};

// Where the service is and whom to trust there. By default the build's "RirazovarAPIBase" and the
// system's trust store; tests replace it with a loopback server and its certificate. Nothing outside
// the program (no environment variable) changes it.
struct Configuration {
    QString apiBase;
    std::optional<std::filesystem::path> certificateAuthorities;
    // A request (not the print file's upload) that has no answer by then fails as timed out.
    std::chrono::milliseconds requestTimeout{std::chrono::seconds(30)};
    // The engine client's own limits of every call, the print file's upload included. Tests shorten
    // them to meet a service that never answers without waiting for it.
    CheckoutClient::Limits limits{};
};
[[nodiscard]] Configuration& configuration();

// The service's base address: none when the configured text is empty, is no URL or is not plain https.
// Read afresh at every use.
[[nodiscard]] std::optional<Url> apiBase();

// The two-letter language of the shop (prices, terms, legal pages): the running interface language when
// it is one of en, nl, es, de, fr, pt, it, else "en".
[[nodiscard]] QString languageCode();

// This installation's id ("installID" in the settings): a random UUID in lower case, made and stored on
// first read and kept from then on.
[[nodiscard]] QString installID();

// The host of the maker's website: the base address's host with every "api." made "www.", or the
// build's default web host when there is no base.
[[nodiscard]] QString websiteHost();

// The name of a legal page ("terms", "privacy", "withdraw", "company") in the addresses of a language's
// pages: "withdraw" is "widerruf" in German. A page the table does not know keeps its own name.
[[nodiscard]] QString legalPageSlug(const QString& language, const QString& page);

// The https address of a legal page in the shop's language: the website host, the language, the page's
// name in that language, and a final slash ("https://<host>/de/widerruf/").
[[nodiscard]] QUrl websiteURL(const QString& page);

// One request: `path` appended to the base, the query items in their order, the body as its canonical
// text, the "Idempotency-Key" header when one is given. The answer of a 2xx status (an empty or
// unreadable body is an empty object). Without a base it fails with APIError "offline" and sends
// nothing. Times out after the configuration's request time-out.
[[nodiscard]] QFuture<JSON> request(std::string method, std::string path, std::vector<QueryItem> query = {},
                                    std::optional<JSON> body = std::nullopt,
                                    std::optional<std::string> idempotency = std::nullopt,
                                    const std::shared_ptr<TaskCancellation>& cancellation = nullptr);

// The shop's whole order-status answer for a checkout ("licence" with the query "checkout").
[[nodiscard]] QFuture<JSON> checkoutStatus(const std::string& checkout,
                                           const std::shared_ptr<TaskCancellation>& cancellation = nullptr);

// Sends a paid checkout's print file to the upload target the service names ("upload-url"), streamed
// from disk. A target that is not plain https is refused (APIError "invalid"); a storage that does not
// take the file gives APIError "upload". The engine's own time-outs apply, not the request time-out.
[[nodiscard]] QFuture<void> uploadPrintPDF(const std::filesystem::path& file, const std::string& checkout,
                                           const std::string& profile,
                                           const std::shared_ptr<TaskCancellation>& cancellation = nullptr);

// The current terms of sale in the shop's language ("contracts/current" with the query "locale"),
// checked by their parser.
[[nodiscard]] QFuture<CheckoutContract> currentTerms(const std::shared_ptr<TaskCancellation>& cancellation = nullptr);

}  // namespace Purchases

}  // namespace rirazovar
