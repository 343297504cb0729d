#pragma once
// A local HTTPS server that stands in for the outside services in tests: it listens on 127.0.0.1 on a
// free port with a certificate made when it starts, answers each method and path as the test sets it,
// and records every request it receives. Nothing in a test needs to reach the network. For the few
// addresses a client may reach over plain http (this computer's own), it speaks plain http when asked.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json.h"
#include "tests/support/test_files.h"

namespace rirazovar::testing {

class LoopbackServer {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;

    // One request as it arrived.
    struct Request {
        std::string method;
        std::string path;   // decoded: "/shop/contracts/current"
        std::string query;  // as sent, percent-encoding included, without the "?"
        std::string target;  // the request line's target as sent: path, and "?" and the query when given
        Headers headers;    // in the order received
        std::string body;

        // The first value of a header, its name compared without regard to case.
        [[nodiscard]] std::optional<std::string> header(std::string_view name) const;
        // The decoded value of the first query item of that name.
        [[nodiscard]] std::optional<std::string> queryItem(std::string_view name) const;
        // The body read as JSON; a test failure (and null) when it is none.
        [[nodiscard]] JSON json() const;
    };

    struct Answer {
        int status = 200;
        std::string body;
        std::string contentType = "application/json";
        Headers headers;
        // The connection closes after the status line and the headers, without the body they announce
        // (at least one byte), as a connection lost in the middle of an answer.
        bool dropped = false;
        // The body sent `repeat` times over, each time after `pause`: a server that drips its answer,
        // or one that sends far more than any answer needs, without holding it whole.
        std::size_t repeat = 1;
        std::chrono::milliseconds pause{0};
        // A request with "Range: bytes=<first>-[<last>]" gets 206 with those bytes of the body (a
        // range that starts past the end: 416). Otherwise the server ignores "Range" and sends the
        // answer as set, as servers that cannot serve ranges do.
        bool honoursRange = false;

        // The value's canonical text as the body.
        [[nodiscard]] static Answer json(const JSON& value, int status = 200);
        // A file's bytes as the body of 200, with ranges honoured or not.
        [[nodiscard]] static Answer file(std::span<const std::uint8_t> bytes, bool honoursRange);
    };

    enum class Scheme { https, http };

    using Handler = std::function<Answer(const Request&)>;

    // Starts listening; a request to a path without an answer gets 404 with an empty body. Besides
    // 127.0.0.1 and localhost, the certificate names the host names given ("*.example.test" names every
    // host one level below): a client that connects those names here (TransferSettings::connectTo)
    // reaches the server under a service's own names.
    explicit LoopbackServer(Scheme scheme = Scheme::https, const std::vector<std::string>& hostNames = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    // Every later request with this method ("GET", "PUT" …) and this whole path gets the answer;
    // setting a path again replaces its answer.
    void answer(const std::string& method, const std::string& path, Answer answer);
    // The same with an answer made per request, on one of the server's threads.
    void route(const std::string& method, const std::string& path, Handler handler);

    [[nodiscard]] int port() const { return port_; }
    // "https://127.0.0.1:<port>" ("http://" for a plain server); paths follow it.
    [[nodiscard]] std::string origin() const;
    // The server's certificate (PEM), the one authority a client under test should trust.
    [[nodiscard]] const std::filesystem::path& certificateFile() const { return certificateFile_; }

    // Every request received so far, in the order they arrived.
    [[nodiscard]] std::vector<Request> requests() const;
    // Those to one path.
    [[nodiscard]] std::vector<Request> requests(std::string_view path) const;

private:
    struct State;

    TemporaryFolder folder_;
    Scheme scheme_;
    std::filesystem::path certificateFile_;
    int port_ = 0;
    std::unique_ptr<State> state_;
};

}  // namespace rirazovar::testing
