#include "tests/support/loopback_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <ctime>
#include <map>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace rirazovar::testing {

namespace {

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Certificate = std::unique_ptr<X509, decltype(&X509_free)>;

bool sameName(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    }
    return true;
}

void check(bool done, const char* step)
{
    if (!done)
        throw std::runtime_error(std::string("loopback server: cannot ") + step);
}

void addExtension(X509* certificate, int nid, const char* value)
{
    X509V3_CTX context;
    X509V3_set_ctx_nodb(&context);
    X509V3_set_ctx(&context, certificate, certificate, nullptr, nullptr, 0);
    X509_EXTENSION* extension = X509V3_EXT_conf_nid(nullptr, &context, nid, value);
    check(extension != nullptr, "make a certificate extension");
    const int added = X509_add_ext(certificate, extension, -1);
    X509_EXTENSION_free(extension);
    check(added == 1, "add a certificate extension");
}

// A fresh P-256 key and a self-signed certificate for 127.0.0.1, localhost and the names, valid for a day.
std::pair<Key, Certificate> makeCertificate(const std::vector<std::string>& hostNames)
{
    Key key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    check(key != nullptr, "make a key");
    Certificate certificate(X509_new(), &X509_free);
    check(certificate != nullptr, "make a certificate");
    X509* x = certificate.get();
    check(X509_set_version(x, 2) == 1, "set the certificate's version");
    check(ASN1_INTEGER_set(X509_get_serialNumber(x), static_cast<long>(std::time(nullptr))) == 1, "set a serial");
    check(X509_gmtime_adj(X509_getm_notBefore(x), -3600) != nullptr, "set the start");
    check(X509_gmtime_adj(X509_getm_notAfter(x), 86400) != nullptr, "set the end");
    check(X509_set_pubkey(x, key.get()) == 1, "set the public key");
    X509_NAME* name = X509_get_subject_name(x);
    check(X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                     reinterpret_cast<const unsigned char*>("Rirazovar loopback"), -1, -1, 0) == 1,
          "name the certificate");
    check(X509_set_issuer_name(x, name) == 1, "name the issuer");
    addExtension(x, NID_basic_constraints, "critical,CA:TRUE");
    std::string names = "IP:127.0.0.1,DNS:localhost";
    for (const std::string& name : hostNames)
        names += ",DNS:" + name;
    addExtension(x, NID_subject_alt_name, names.c_str());
    check(X509_sign(x, key.get(), EVP_sha256()) > 0, "sign the certificate");
    return {std::move(key), std::move(certificate)};
}

void writePEM(X509* certificate, const std::filesystem::path& path)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    check(file != nullptr, "write the certificate");
    const int written = PEM_write_X509(file, certificate);
    check(std::fclose(file) == 0 && written == 1, "write the certificate");
}

}  // namespace

std::optional<std::string> LoopbackServer::Request::header(std::string_view name) const
{
    for (const auto& [key, value] : headers) {
        if (sameName(key, name))
            return value;
    }
    return std::nullopt;
}

std::optional<std::string> LoopbackServer::Request::queryItem(std::string_view name) const
{
    std::string_view rest = query;
    while (!rest.empty()) {
        const std::string_view item = rest.substr(0, rest.find('&'));
        rest.remove_prefix(std::min(rest.size(), item.size() + 1));
        const std::size_t equals = item.find('=');
        const std::string itemName = httplib::detail::decode_url(std::string(item.substr(0, equals)), true);
        if (itemName == name)
            return equals == std::string_view::npos ? std::string()
                                                    : httplib::detail::decode_url(std::string(item.substr(equals + 1)), true);
    }
    return std::nullopt;
}

JSON LoopbackServer::Request::json() const
{
    try {
        return JSON::parse(body);
    } catch (const JSONParseError& error) {
        ADD_FAILURE() << method << ' ' << path << ": the body is no JSON (" << error.what() << "): " << body;
        return JSON();
    }
}

LoopbackServer::Answer LoopbackServer::Answer::file(std::span<const std::uint8_t> bytes, bool honoursRange)
{
    Answer answer;
    answer.body.assign(bytes.begin(), bytes.end());
    answer.contentType = "application/octet-stream";
    answer.honoursRange = honoursRange;
    return answer;
}

LoopbackServer::Answer LoopbackServer::Answer::json(const JSON& value, int status)
{
    Answer answer;
    answer.status = status;
    answer.body = value.pythonCanonicalText();
    return answer;
}

// The answer to a request for a range of its body: 206 with those bytes, or 416 for a range that starts
// past the end. Absent when the request asks for no single range of bytes.
std::optional<LoopbackServer::Answer> rangeOf(const LoopbackServer::Answer& whole, const std::string& range)
{
    const std::string prefix = "bytes=";
    const std::size_t dash = range.find('-');
    if (range.rfind(prefix, 0) != 0 || dash == std::string::npos || dash == prefix.size() ||
        range.find(',') != std::string::npos)
        return std::nullopt;
    const std::size_t first = std::stoull(range.substr(prefix.size(), dash - prefix.size()));
    const std::string lastText = range.substr(dash + 1);
    LoopbackServer::Answer part = whole;
    part.repeat = 1;
    part.pause = std::chrono::milliseconds(0);
    if (first >= whole.body.size()) {
        part.status = 416;
        part.body.clear();
        part.headers.emplace_back("Content-Range", "bytes */" + std::to_string(whole.body.size()));
        return part;
    }
    const std::size_t last = lastText.empty() ? whole.body.size() - 1 : std::min<std::size_t>(std::stoull(lastText), whole.body.size() - 1);
    part.status = 206;
    part.body = whole.body.substr(first, last - first + 1);
    part.headers.emplace_back("Content-Range", "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" +
                                                   std::to_string(whole.body.size()));
    return part;
}

struct LoopbackServer::State {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::map<std::pair<std::string, std::string>, Handler> routes;  // by method and path
    std::vector<Request> requests;

    void serve(const httplib::Request& incoming, httplib::Response& response)
    {
        Request request;
        request.method = incoming.method;
        request.path = incoming.path;
        request.target = incoming.target;
        if (const std::size_t question = incoming.target.find('?'); question != std::string::npos)
            request.query = incoming.target.substr(question + 1);
        for (const auto& [name, value] : incoming.headers) {
            // The server's own notes about the connection, not headers that were sent.
            if (name == "REMOTE_ADDR" || name == "REMOTE_PORT" || name == "LOCAL_ADDR" || name == "LOCAL_PORT")
                continue;
            request.headers.emplace_back(name, value);
        }
        request.body = incoming.body;

        Handler handler;
        {
            const std::lock_guard lock(mutex);
            requests.push_back(request);
            if (const auto route = routes.find({request.method, request.path}); route != routes.end())
                handler = route->second;
        }
        Answer answer;
        answer.status = 404;
        answer.contentType.clear();
        if (handler)
            answer = handler(request);
        // cpp-httplib would cut every answer to the range asked for, also one of status 200: ranges are
        // served here, where the answer says so, and never by the library. The request is the server's
        // own, not a constant, so its parsed ranges may be cleared.
        const_cast<httplib::Request&>(incoming).ranges.clear();
        if (const auto range = request.header("Range"); range && answer.honoursRange && answer.status == 200) {
            if (auto part = rangeOf(answer, *range))
                answer = std::move(*part);
        }
        response.status = answer.status;
        for (const auto& [name, value] : answer.headers)
            response.set_header(name, value);
        const std::string contentType = answer.contentType.empty() ? "text/plain" : answer.contentType;
        if (answer.dropped) {
            // A provider that gives nothing ends the connection once the headers are out.
            response.set_content_provider(std::max<std::size_t>(answer.body.size(), 1), contentType,
                                          [](std::size_t, std::size_t, httplib::DataSink&) { return false; });
            return;
        }
        if (answer.repeat == 1 && answer.pause.count() == 0) {
            response.set_content(answer.body, contentType);
            return;
        }
        // Sent piece by piece; a client that gives up ends the sending at the next piece.
        response.set_content_provider(answer.body.size() * answer.repeat, contentType,
                                      [answer](std::size_t, std::size_t, httplib::DataSink& sink) {
                                          std::this_thread::sleep_for(answer.pause);
                                          return sink.write(answer.body.data(), answer.body.size());
                                      });
    }
};

LoopbackServer::LoopbackServer(Scheme scheme, const std::vector<std::string>& hostNames)
    : scheme_(scheme), certificateFile_(folder_ / "loopback.pem"), state_(std::make_unique<State>())
{
    // A client that gives up in the middle of an answer must not end the test program on the next write.
    std::signal(SIGPIPE, SIG_IGN);
    auto [key, certificate] = makeCertificate(hostNames);
    writePEM(certificate.get(), certificateFile_);
    if (scheme == Scheme::https) {
        // The server takes its own references to the certificate and the key.
        auto secure = std::make_unique<httplib::SSLServer>(certificate.get(), key.get());
        check(secure->is_valid(), "set up TLS");
        state_->server = std::move(secure);
    } else {
        state_->server = std::make_unique<httplib::Server>();
    }

    State* state = state_.get();
    const auto serve = [state](const httplib::Request& request, httplib::Response& response) {
        state->serve(request, response);
    };
    httplib::Server& server = *state_->server;
    server.Get(".*", serve).Post(".*", serve).Put(".*", serve).Patch(".*", serve).Delete(".*", serve).Options(".*", serve);

    port_ = server.bind_to_any_port("127.0.0.1");
    check(port_ > 0, "listen on 127.0.0.1");
    state_->thread = std::thread([&server] { server.listen_after_bind(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!server.is_running()) {
        check(std::chrono::steady_clock::now() < deadline, "start in time");
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

LoopbackServer::~LoopbackServer()
{
    state_->server->stop();
    if (state_->thread.joinable())
        state_->thread.join();
}

void LoopbackServer::answer(const std::string& method, const std::string& path, Answer answer)
{
    route(method, path, [answer = std::move(answer)](const Request&) { return answer; });
}

void LoopbackServer::route(const std::string& method, const std::string& path, Handler handler)
{
    const std::lock_guard lock(state_->mutex);
    state_->routes[{method, path}] = std::move(handler);
}

std::string LoopbackServer::origin() const
{
    return (scheme_ == Scheme::https ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_);
}

std::vector<LoopbackServer::Request> LoopbackServer::requests() const
{
    const std::lock_guard lock(state_->mutex);
    return state_->requests;
}

std::vector<LoopbackServer::Request> LoopbackServer::requests(std::string_view path) const
{
    std::vector<Request> matching;
    for (auto& request : requests()) {
        if (request.path == path)
            matching.push_back(std::move(request));
    }
    return matching;
}

}  // namespace rirazovar::testing
