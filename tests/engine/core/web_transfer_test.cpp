#include "engine/core/web_transfer.h"

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "tests/support/loopback_server.h"

namespace rirazovar {
namespace {

using Answer = testing::LoopbackServer::Answer;

// libcurl's code of the transport's failure, or 0.
int failureCode(const std::function<void()>& call)
{
    try {
        call();
    } catch (const TransportError& error) {
        return error.code;
    }
    return 0;
}

TransferSettings trusting(const testing::LoopbackServer& server)
{
    TransferSettings settings;
    settings.certificateAuthorities = server.certificateFile();
    return settings;
}

WebRequest get(const std::string& url)
{
    WebRequest request;
    request.url = url;
    return request;
}

TEST(WebTransfer, SendsTheRequestAndCollectsTheWholeAnswer)
{
    testing::LoopbackServer server;
    server.route("PUT", "/things/1", [](const testing::LoopbackServer::Request& request) {
        return Answer{201, "stored " + request.body, "text/plain", {{"X-Stored", "yes"}, {"ETag", "\"7\""}}};
    });
    WebRequest request = get(server.origin() + "/things/1");
    request.method = "PUT";
    request.headers = {{"Content-Type", "text/plain"}, {"X-Kind", "note"}};
    request.body = "a body";
    const WebAnswer answer = exchange(request, trusting(server));
    EXPECT_EQ(answer.status, 201);
    EXPECT_EQ(answer.body, "stored a body");
    const auto header = [&](const std::string& name) {
        for (const auto& [key, value] : answer.headers)
            if (key == name)
                return value;
        return std::string("(none)");
    };
    EXPECT_EQ(header("X-Stored"), "yes");
    EXPECT_EQ(header("ETag"), "\"7\"");

    const auto sent = server.requests().front();
    EXPECT_EQ(sent.method, "PUT");
    EXPECT_EQ(sent.header("Content-Type"), "text/plain");
    EXPECT_EQ(sent.header("X-Kind"), "note");
    EXPECT_FALSE(sent.header("Expect"));

    // Larger than the settings allow: no answer.
    server.answer("GET", "/large", Answer{200, std::string(1000, 'x'), "text/plain", {}});
    TransferSettings small = trusting(server);
    small.answerBytes = 999;
    EXPECT_EQ(failureCode([&] { static_cast<void>(exchange(get(server.origin() + "/large"), small)); }),
              CURLE_FILESIZE_EXCEEDED);
    small.answerBytes = 1000;
    EXPECT_EQ(exchange(get(server.origin() + "/large"), small).body.size(), 1000u);
}

TEST(WebTransfer, SpeaksPlainHTTPOnlyWhenAskedAndRedirectsToHTTPSOnly)
{
    testing::LoopbackServer secure;
    testing::LoopbackServer plain(testing::LoopbackServer::Scheme::http);
    plain.answer("GET", "/file", Answer{200, "plain", "text/plain", {}});
    plain.answer("GET", "/to-plain", Answer{302, "", "text/plain", {{"Location", plain.origin() + "/file"}}});
    plain.answer("GET", "/to-secure", Answer{302, "", "text/plain", {{"Location", secure.origin() + "/file"}}});
    secure.answer("GET", "/file", Answer{200, "secure", "text/plain", {}});
    secure.answer("GET", "/to-plain", Answer{307, "", "text/plain", {{"Location", plain.origin() + "/file"}}});

    EXPECT_EQ(failureCode([&] { static_cast<void>(exchange(get(plain.origin() + "/file"), trusting(secure))); }),
              CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_TRUE(plain.requests().empty());

    WebRequest request = get(plain.origin() + "/file");
    request.plainHTTP = true;
    EXPECT_EQ(exchange(request, trusting(secure)).body, "plain");
    request.url = plain.origin() + "/to-secure";
    EXPECT_EQ(exchange(request, trusting(secure)).body, "secure");
    request.url = plain.origin() + "/to-plain";
    EXPECT_EQ(failureCode([&] { static_cast<void>(exchange(request, trusting(secure))); }), CURLE_UNSUPPORTED_PROTOCOL);
    request.url = secure.origin() + "/to-plain";
    EXPECT_EQ(failureCode([&] { static_cast<void>(exchange(request, trusting(secure))); }), CURLE_UNSUPPORTED_PROTOCOL);
    EXPECT_EQ(plain.requests("/file").size(), 1u);
}

TEST(WebTransfer, LetsItsSinkCutTheAnswer)
{
    testing::LoopbackServer server;
    Answer endless{200, std::string(16384, 'x'), "text/plain", {}};
    endless.repeat = 100000;
    server.answer("GET", "/endless", endless);

    WebTransfer transfer(get(server.origin() + "/endless"), trusting(server));
    std::size_t received = 0;
    std::int64_t statusSeen = 0;
    const auto result = transfer.perform([&](std::string_view piece) {
        statusSeen = transfer.status();
        received += piece.size();
        return received < 100000;
    });
    EXPECT_TRUE(result.cut);
    EXPECT_EQ(result.status, 200);
    EXPECT_EQ(statusSeen, 200);
    EXPECT_LT(received, std::size_t{1} << 20);

    // A sink's own exception ends the transfer and reaches the caller.
    WebTransfer failing(get(server.origin() + "/endless"), trusting(server));
    EXPECT_THROW(static_cast<void>(failing.perform([](std::string_view) -> bool { throw std::runtime_error("disk full"); })),
                 std::runtime_error);
}

TEST(WebTransfer, EndsOnTheCancelFlagAndAtTheDeadline)
{
    testing::LoopbackServer server;
    server.answer("GET", "/drip", Answer{200, " ", "text/plain", {}, false, 600, std::chrono::milliseconds(100)});
    auto flag = std::make_shared<std::atomic<bool>>(true);
    TransferSettings settings = trusting(server);
    settings.cancelFlag = flag;

    EXPECT_EQ(failureCode([&] { static_cast<void>(exchange(get(server.origin() + "/drip"), settings)); }),
              CURLE_ABORTED_BY_CALLBACK);
    EXPECT_TRUE(server.requests().empty()) << "a flag set already ends the transfer before it connects";

    flag->store(false);
    std::thread cancel([flag] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        flag->store(true);
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(failureCode([&] { static_cast<void>(exchange(get(server.origin() + "/drip"), settings)); }),
              CURLE_ABORTED_BY_CALLBACK);
    cancel.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));

    WebRequest request = get(server.origin() + "/drip");
    request.deadline = std::chrono::milliseconds(500);
    EXPECT_EQ(failureCode([&] { static_cast<void>(exchange(request, trusting(server))); }), CURLE_OPERATION_TIMEDOUT);
}

TEST(WebTransfer, FormsServiceAddresses)
{
    const struct {
        const char* base;
        const char* path;
        std::vector<QueryItem> query;
        const char* address;
    } cases[] = {
        {"https://api.example", "drops", {}, "https://api.example/drops"},
        {"https://api.example/v1", "drops/a/files", {}, "https://api.example/v1/drops/a/files"},
        {"https://api.example/v1/", "drops", {}, "https://api.example/v1/drops"},
        {"https://api.example/v1?key=1#top", "drops", {}, "https://api.example/v1/drops?key=1"},
        {"https://api.example/v1?key=1", "licence", {{"checkout", "a&b=c d"}}, "https://api.example/v1/licence?checkout=a%26b%3Dc%20d"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(serviceAddress(*Url::parse(c.base), c.path, c.query), c.address) << c.base << " " << c.path;
    EXPECT_EQ(addressAtOrigin("https://storage.invalid/up/p.pdf?sig=1", *Url::parse("https://127.0.0.1:8443")),
              "https://127.0.0.1:8443/up/p.pdf?sig=1");
}

}  // namespace
}  // namespace rirazovar
