#include "engine/sharing/drops_api.h"

#include <curl/curl.h>

#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/web_transfer.h"
#include "engine/sharing/drop_format.h"
#include "engine/sharing/drop_link.h"
#include "engine/sharing/link_key.h"
#include "tests/support/loopback_server.h"

namespace rirazovar {
namespace {

using Answer = testing::LoopbackServer::Answer;

constexpr const char* dropID = "QEFCQ0RFRkdISUpLTE1OTw";
constexpr const char* fileID = "EBESExQVFhcYGRobHB0eHw";

// The drops service on a loopback server under "/api", and a client that trusts it.
class DropsAPITest : public ::testing::Test {
protected:
    testing::LoopbackServer service;

    [[nodiscard]] DropsAPI api() const
    {
        TransferSettings settings;
        settings.certificateAuthorities = service.certificateFile();
        return DropsAPI(*Url::parse(service.origin() + "/api"), {}, settings);
    }

    [[nodiscard]] testing::LoopbackServer::Request onlyRequest() const
    {
        const auto requests = service.requests();
        EXPECT_EQ(requests.size(), 1u);
        return requests.empty() ? testing::LoopbackServer::Request{} : requests.back();
    }
};

// The failure of a call, as "status code message", or "(no failure)".
std::string failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const DropsAPI::Failure& failure) {
        return std::to_string(failure.status) + " " + failure.code + " " + failure.message;
    }
    return "(no failure)";
}

TEST_F(DropsAPITest, MapsRefusalsToFailures)
{
    const struct {
        const char* name;
        int status;
        const char* body;
        const char* contentType;
        const char* failure;
    } cases[] = {
        {"404 with both texts", 404, R"({"error": "not_found", "message": "x"})", "application/json", "404 not_found x"},
        {"500 without a body", 500, "", "application/json", "500 http_500 The upload service didn't answer (500)."},
        {"500 with HTML", 500, "<html><body>Oops</body></html>", "text/html",
         "500 http_500 The upload service didn't answer (500)."},
        {"503 with a numeric error", 503, R"({"error": 7, "message": "Busy."})", "application/json", "503 http_503 Busy."},
        {"429 with only its code", 429, R"({"error": "too_many_drops"})", "application/json",
         "429 too_many_drops The upload service didn't answer (429)."},
        {"302 without a place to go", 302, "", "text/plain", "302 http_302 The upload service didn't answer (302)."},
    };
    for (const auto& c : cases) {
        service.answer("GET", std::string("/api/drops/") + dropID + "/files", Answer{c.status, c.body, c.contentType, {}});
        EXPECT_EQ(failureOf([&] { static_cast<void>(api().files(dropID, "token-1")); }), c.failure) << c.name;
    }
    EXPECT_EQ(failureOf([&] { api().close(dropID, "token-1"); }), "404 http_404 The upload service didn't answer (404).");
}

TEST_F(DropsAPITest, CreatesADropForTheLinksPublicKey)
{
    const LinkKey key = LinkKey::generate();
    service.answer("POST", "/api/drops",
                   Answer::json(JSON::object({{"drop_id", dropID},
                                              {"owner_token", "secret-token"},
                                              {"expires_at", "2024-05-08T12:00:00Z"},
                                              {"limits", JSON::object({{"max_files", 200}})}}),
                                201));
    const auto created = api().create("p-1", "install-9", key.publicKeyX963(), 7);
    EXPECT_EQ(created, (DropsAPI::Created{dropID, "secret-token", "2024-05-08T12:00:00Z",
                                         JSON::object({{"max_files", 200}})}));

    const auto request = onlyRequest();
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/drops");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_FALSE(request.header("Authorization"));
    const std::string publicKey = DropFormat::base64url(key.publicKeyX963());
    EXPECT_EQ(publicKey.size(), 87u);
    EXPECT_EQ(publicKey.find_first_of("=+/"), std::string::npos);
    EXPECT_EQ(request.body, R"({"expires_in_days": 7, "install_id": "install-9", "project_id": "p-1", "public_key": ")" +
                                publicKey + "\"}");

    // Only the two ids: no expiry, no limits.
    service.answer("POST", "/api/drops", Answer::json(JSON::object({{"owner_token", "t"}, {"drop_id", dropID}}), 201));
    EXPECT_EQ(api().create("p-1", "install-9", key.publicKeyX963(), 7), (DropsAPI::Created{dropID, "t", "", JSON::object()}));

    // A success without the ids gives no link.
    const struct {
        const char* name;
        Answer answer;
    } unusable[] = {
        {"no JSON", Answer{201, "Created", "text/plain", {}}},
        {"no owner token", Answer::json(JSON::object({{"drop_id", dropID}}), 201)},
        {"a numeric drop id", Answer::json(JSON::object({{"drop_id", 5}, {"owner_token", "t"}}), 200)},
    };
    for (const auto& c : unusable) {
        service.answer("POST", "/api/drops", c.answer);
        EXPECT_EQ(failureOf([&] { static_cast<void>(api().create("p-1", "i", key.publicKeyX963(), 1)); }),
                  "0 invalid The upload service gave no link.")
            << c.name;
    }
}

TEST_F(DropsAPITest, ListsTheFilesItCanUse)
{
    const std::string path = std::string("/api/drops/") + dropID + "/files";
    const std::string fileURL = service.origin() + "/blobs/" + fileID;
    service.answer(
        "GET", path,
        Answer::json(JSON::object(
            {{"open", true},
             {"expires_at", "2024-05-08T12:00:00Z"},
             {"received", JSON::object({{"photos", 3}, {"videos", 1.0}})},
             {"files",
              JSON::array({JSON::object({{"file_id", fileID},
                                         {"kind", "video"},
                                         {"size_bytes", 1234},
                                         {"uploaded_at", "2024-05-01T10:00:00Z"},
                                         {"url", fileURL}}),
                           JSON::object({{"file_id", "no-url"}}),
                           JSON::object({{"file_id", "bad-url"}, {"url", "not a url"}}),
                           JSON::object({{"file_id", 17}, {"url", fileURL}}),
                           "a text",
                           JSON::object({{"file_id", "first"}, {"url", fileURL}, {"size_bytes", "12"}, {"file_id", "last"}})})}})));
    const auto listing = api().files(dropID, "token-1");
    const DropsAPI::Listing expected{true,
                                     "2024-05-08T12:00:00Z",
                                     3,
                                     1,
                                     {DropsAPI::File{fileID, "video", 1234, "2024-05-01T10:00:00Z", *Url::parse(fileURL)},
                                      DropsAPI::File{"last", "photo", 0, "", *Url::parse(fileURL)}}};
    EXPECT_EQ(listing, expected);
    const auto request = onlyRequest();
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    EXPECT_TRUE(request.body.empty());

    // An empty answer, or one that is no JSON, is an empty listing of a closed drop.
    for (const Answer& answer : {Answer::json(JSON::object()), Answer{200, "<html></html>", "text/html", {}},
                                 Answer::json(JSON::object({{"open", "yes"}, {"files", JSON::object()}, {"received", 3}}))}) {
        service.answer("GET", path, answer);
        EXPECT_EQ(api().files(dropID, "t"), DropsAPI::Listing{}) << answer.body;
    }
}

TEST_F(DropsAPITest, DeletesAndClosesOnAny2xx)
{
    const std::string drop = std::string("/api/drops/") + dropID;
    for (const Answer& answer : {Answer{204, "", "", {}}, Answer{200, "<p>done</p>", "text/html", {}},
                                 Answer::json(JSON::object({{"error", "ignored"}}), 202)}) {
        service.answer("DELETE", drop + "/files/" + fileID, answer);
        service.answer("DELETE", drop, answer);
        EXPECT_NO_THROW(api().deleteFile(dropID, fileID, "token-1")) << answer.status;
        EXPECT_NO_THROW(api().close(dropID, "token-1")) << answer.status;
    }
    for (const auto& request : service.requests()) {
        EXPECT_EQ(request.method, "DELETE");
        EXPECT_EQ(request.header("Authorization"), "Bearer token-1");
    }
    EXPECT_EQ(service.requests(drop + "/files/" + fileID).size(), 3u);
    EXPECT_EQ(service.requests(drop).size(), 3u);

    // An id from outside stays one component of the path (libcurl writes the escapes in lowercase).
    EXPECT_THROW(api().deleteFile(dropID, "a/../b?c#d", "t"), DropsAPI::Failure);
    EXPECT_EQ(service.requests().back().target, drop + "/files/a%2f%2e%2e%2fb%3fc%23d");
}

TEST_F(DropsAPITest, PassesTransportFailuresOnUnchanged)
{
    service.answer("GET", std::string("/api/drops/") + dropID + "/files", Answer::json(JSON::object()));
    // The system's trust store does not know the loopback server.
    const DropsAPI untrusting(*Url::parse(service.origin() + "/api"));
    try {
        static_cast<void>(untrusting.files(dropID, "t"));
        ADD_FAILURE() << "no failure";
    } catch (const TransportError& error) {
        EXPECT_TRUE(error.code == CURLE_PEER_FAILED_VERIFICATION || error.code == CURLE_SSL_CACERT_BADFILE) << error.code;
    }
    // The default transport speaks https only.
    TransferSettings settings;
    settings.certificateAuthorities = service.certificateFile();
    const DropsAPI plain(*Url::parse("http://127.0.0.1:" + std::to_string(service.port()) + "/api"), {}, settings);
    try {
        static_cast<void>(plain.files(dropID, "t"));
        ADD_FAILURE() << "no failure";
    } catch (const TransportError& error) {
        EXPECT_EQ(error.code, CURLE_UNSUPPORTED_PROTOCOL);
    }
    EXPECT_TRUE(service.requests().empty());

    // A transport of the caller's gets the request as made, and its error passes as it is.
    std::vector<WebRequest> sent;
    const DropsAPI own(*Url::parse("https://drops.example/v1/"), [&](const WebRequest& request) -> WebAnswer {
        sent.push_back(request);
        throw std::runtime_error("offline");
    });
    EXPECT_THROW(own.close(dropID, "t"), std::runtime_error);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "DELETE");
    EXPECT_EQ(sent[0].url, std::string("https://drops.example/v1/drops/") + dropID);
    EXPECT_EQ(sent[0].headers, (HeaderFields{{"Authorization", "Bearer t"}}));
    EXPECT_EQ(sent[0].timeout, std::chrono::seconds(30));
    EXPECT_FALSE(sent[0].body);
}

TEST(DropLink, BuildsTheUploadPageAddress)
{
    const LinkKey key = LinkKey::generate();
    const std::string keyText = DropFormat::base64url(key.publicKeyX963());
    const auto address = [&](const char* site, const std::string& title) {
        const auto url = DropLink::url(*Url::parse(site), dropID, key.publicKeyX963(), title);
        return url ? url->text() : std::string("(none)");
    };
    EXPECT_EQ(address("https://rirazovar.example", "Trip"),
              std::string("https://rirazovar.example/drop/#d=") + dropID + "&k=" + keyText + "&t=Trip");
    EXPECT_EQ(address("https://rirazovar.example/site", "Trip"),
              std::string("https://rirazovar.example/site/drop/#d=") + dropID + "&k=" + keyText + "&t=Trip");
    EXPECT_EQ(address("https://rirazovar.example/site/?q=1#old", ""),
              std::string("https://rirazovar.example/site/drop/?q=1#d=") + dropID + "&k=" + keyText + "&t=");

    const std::string hundred(100, 'x');
    const struct {
        std::string title;
        std::string encoded;
    } titles[] = {
        {" Our  trip\n2024 ", "Our%20trip%202024"},
        {"\tTabs\tand\u00A0spaces \u2028", "Tabs%20and%20spaces"},
        {"A&B#C", "A%26B%23C"},
        {"a=b+c", "a%3Db%2Bc"},
        {"Zoë's trip (2024)!", "Zo%C3%AB's%20trip%20(2024)!"},
        {"50% off/? @home", "50%25%20off/?%20@home"},
        {hundred, std::string(80, 'x')},
        {std::string(79, 'x') + "e\xCC\x81" + "yz", std::string(79, 'x') + "e%CC%81"},
        {"", ""},
        {"  \t\n ", ""},
        {"bad \xFF text", ""},
    };
    for (const auto& c : titles) {
        const std::string url = address("https://rirazovar.example", c.title);
        EXPECT_EQ(url.substr(url.find("&t=") + 3), c.encoded) << c.title;
    }
}

}  // namespace
}  // namespace rirazovar
