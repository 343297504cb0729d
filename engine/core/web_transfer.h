#pragma once
// The engine's one way onto the network: HTTP exchanges through libcurl, shared by the clients of the
// maker's services (the shop, the drops service). A transfer speaks https only, unless its caller has
// checked the address itself and asks for plain http too; it verifies the peer's certificate and host
// name, follows redirects to https only, gives up after a silence and, where the request has one, at
// its deadline, and ends once the caller's cancel flag is set. A failure keeps libcurl's code.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/url.h"

namespace rirazovar {

// No answer came: no connection, a time-out, a certificate refused, a cancel flag set. libcurl's code
// and its most precise text.
class TransportError : public std::exception {
public:
    TransportError(int code, std::string message);

    int code;  // libcurl's CURLcode
    std::string message;

    [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }
};

// Header names and values in order; a name may repeat.
using HeaderFields = std::vector<std::pair<std::string, std::string>>;

// A flag the caller sets from any thread to end the transfers that watch it.
using CancelFlag = std::shared_ptr<const std::atomic<bool>>;

struct WebRequest {
    std::string method = "GET";
    std::string url;
    // Sent as given; an empty value is sent empty. Names and values must not hold line breaks.
    HeaderFields headers;
    std::optional<std::string> body;
    // The longest silence: for the connection, and then for any stretch in which no byte moves.
    std::chrono::seconds timeout{30};
    // The whole exchange, from the connection to the answer's last byte, so that a peer that sends a
    // byte now and then cannot hold it for ever. None for a download, whose time grows with its size.
    std::optional<std::chrono::milliseconds> deadline = std::chrono::minutes(2);
    // Plain http besides https, for a caller that has checked the address itself. Redirects still go
    // to https only.
    bool plainHTTP = false;
};

struct WebAnswer {
    std::int64_t status = 0;
    HeaderFields headers;  // of the last answer, after any redirect
    std::string body;
};

// One exchange: the request in, the answer out whatever its status. Throws only when no answer came.
using WebTransport = std::function<WebAnswer(const WebRequest&)>;

// What the transfers of one client share.
struct TransferSettings {
    // Tests only: a PEM file of the certificates to trust in place of the system's trust store.
    std::optional<std::filesystem::path> certificateAuthorities;
    // Tests only: where connections go instead of the address's own host and port, as libcurl's
    // CONNECT_TO entries ("HOST:PORT:CONNECT-TO-HOST:CONNECT-TO-PORT", an empty part matching any), so
    // that a service's many host names reach one loopback server. The address's host name is still the
    // one the certificate must name.
    std::vector<std::string> connectTo;
    // Looked at about once a second and whenever data moves; a flag set already ends a transfer
    // before it connects. Either way the transfer throws TransportError with CURLE_ABORTED_BY_CALLBACK.
    CancelFlag cancelFlag;
    // The largest answer held in memory; far above any answer of the services.
    std::size_t answerBytes = std::size_t{4} << 20;
};

// One request through libcurl, for callers that stream a body out or an answer in.
class WebTransfer {
public:
    // Takes the answer's body piece by piece. Returning false ends the transfer there, as a cut answer
    // and not as an error; an exception ends it too and reaches the caller of perform().
    using BodySink = std::function<bool(std::string_view piece)>;

    // A body sent from a source (a file on disk) in place of the request's own.
    struct Upload {
        // Fills the buffer with the next bytes and gives their count; 0 at the end. An exception ends
        // the transfer and reaches the caller of perform().
        std::function<std::size_t(std::span<char> buffer)> read;
        // Back to the first byte, for a redirect that asks for the body again; false when it cannot.
        std::function<bool()> rewind;
        // Bytes, when known in advance.
        std::optional<std::int64_t> size;
        // The fraction sent so far, each time it grew; called on the transferring thread. An exception
        // ends the transfer and reaches the caller of perform().
        std::function<void(double fraction)> progress;
    };

    struct Result {
        std::int64_t status = 0;
        HeaderFields headers;
        bool cut = false;  // the sink ended the answer early
    };

    // Throws TransportError when libcurl refuses the request's settings.
    WebTransfer(const WebRequest& request, const TransferSettings& settings);
    ~WebTransfer();
    WebTransfer(const WebTransfer&) = delete;
    WebTransfer& operator=(const WebTransfer&) = delete;

    // Sends the upload with the request's method.
    void setUpload(Upload upload);

    // Runs the exchange, once. Throws TransportError when no whole answer came (unless the sink cut it).
    Result perform(const BodySink& sink);

    // The answer's status once its headers are in, 0 before: a sink may look at it.
    [[nodiscard]] std::int64_t status() const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The exchange with the whole answer in memory: the engine's default transport. An answer larger than
// settings.answerBytes throws TransportError with CURLE_FILESIZE_EXCEEDED.
[[nodiscard]] WebAnswer exchange(const WebRequest& request, const TransferSettings& settings);

// A name and a value of an address's query.
using QueryItem = std::pair<std::string, std::string>;

// A service's address: `path` appended to the base's path as it stands (after a "/"), the query items,
// when there are any, percent-encoded in place of the base's query, and no fragment. Throws
// TransportError with CURLE_URL_MALFORMAT when libcurl cannot take the base apart.
[[nodiscard]] std::string serviceAddress(const Url& base, std::string_view path, const std::vector<QueryItem>& query = {});

// The address with the scheme, host and port of `origin` (a substitute server of tests); unchanged when
// either cannot be taken apart or the parts form no address.
[[nodiscard]] std::string addressAtOrigin(const std::string& address, const Url& origin);

}  // namespace rirazovar
