#include "engine/print/checkout_client.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/engine_error.h"
#include "engine/core/sha256.h"
#include "tests/support/loopback_server.h"
#include "tests/support/test_files.h"

namespace rirazovar {
namespace {

using Answer = testing::LoopbackServer::Answer;

constexpr const char* termsText = "1. Scope\nThese terms apply to every poster ordered.\n";

JSON termsDocument(const char* locale)
{
    return JSON::object({{"version", "2024-06"},
                         {"sha256", sha256Hex(termsText)},
                         {"locale", locale},
                         {"text", termsText},
                         {"status", "approved"},
                         {"consents", JSON::object({{"terms_acceptance", "I accept the terms of sale."},
                                                    {"artwork_approval", "I approve the artwork."},
                                                    {"digital_waiver", "I waive withdrawal for the file."},
                                                    {"print_artwork_waiver", "I waive withdrawal for the print."},
                                                    {"print_bundle_waiver", "I waive withdrawal for the bundle."}})}});
}

// A checkout with every member that may be left out left out.
CheckoutClient::PrintCheckout plainCheckout()
{
    CheckoutClient::PrintCheckout checkout;
    checkout.project = "p-7";
    checkout.subject = "fp-1";
    checkout.quote = "q-42";
    checkout.address = JSON::object({{"name", "Anna"}});
    checkout.terms = AcceptedContract{"2024-06", sha256Hex(termsText), "de"};
    return checkout;
}

void writeClientFile(const std::filesystem::path& path, std::size_t size)
{
    std::ofstream file(path, std::ios::binary);
    for (std::size_t i = 0; i < size; ++i)
        file.put(static_cast<char>('a' + i % 26));
}

// The shop service on a loopback server, under the base path "/shop", and a client that trusts it.
class CheckoutClientTest : public ::testing::Test {
protected:
    testing::LoopbackServer shop;
    testing::TemporaryFolder folder;

    [[nodiscard]] CheckoutClient client(const std::string& locale = "en") const
    {
        CheckoutClient client(Url::parse(shop.origin() + "/shop"), locale);
        client.setCertificateAuthorities(shop.certificateFile());
        return client;
    }

    // The one request the shop received at a path; a test failure when there is not exactly one.
    [[nodiscard]] testing::LoopbackServer::Request onlyRequest(const std::string& path) const
    {
        const auto requests = shop.requests(path);
        EXPECT_EQ(requests.size(), 1u) << path;
        return requests.empty() ? testing::LoopbackServer::Request{} : requests.front();
    }

    // "upload-url" answers this target.
    void uploadTarget(JSON answer) { shop.answer("POST", "/shop/upload-url", Answer::json(answer)); }
};

// The error a call throws, as "status code message", or "(no error)".
std::string apiErrorOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const CheckoutClient::APIError& error) {
        return std::to_string(error.status) + " " + error.code + " " + error.message;
    }
    return "(no error)";
}

TEST_F(CheckoutClientTest, MapsTheServiceAnswersToResultsAndRefusals)
{
    const struct {
        const char* name;
        int status;
        const char* body;
        const char* contentType;
        const char* result;  // the canonical text of the answer, or nullptr for a refusal
        const char* error;
    } cases[] = {
        {"2xx with an empty body", 200, "", "application/json", "{}", nullptr},
        {"2xx that is no JSON", 201, "<html>Welcome</html>", "text/html", nullptr,
         "201 unreadable The purchase service didn’t answer (201)."},
        {"2xx with JSON", 200, R"({"status": "paid", "order": {"id": 9}})", "text/plain",
         R"({"order": {"id": 9}, "status": "paid"})", nullptr},
        {"422 with both texts", 422, R"({"error": "address_invalid", "message": "The postcode is <b>wrong</b>."})",
         "application/json", nullptr, "422 address_invalid The postcode is <b>wrong</b>."},
        {"429 without a body", 429, "", "application/json", nullptr,
         "429 http_429 Too many attempts. Try again in a minute."},
        {"429 with a message", 429, R"({"message": "Slow down, please."})", "application/json", nullptr,
         "429 http_429 Slow down, please."},
        {"503 with a numeric error", 503, R"({"error": 503, "message": 7})", "application/json", nullptr,
         "503 http_503 The purchase service didn’t answer (503)."},
        {"404 that is no JSON", 404, "Not Found", "text/plain", nullptr,
         "404 http_404 The purchase service didn’t answer (404)."},
    };
    const CheckoutClient shopClient = client();
    for (const auto& c : cases) {
        shop.answer("GET", "/shop/licence", Answer{c.status, c.body, c.contentType, {}});
        if (c.result) {
            EXPECT_EQ(shopClient.checkoutStatus("c-1").pythonCanonicalText(), c.result) << c.name;
        } else {
            EXPECT_EQ(apiErrorOf([&] { static_cast<void>(shopClient.checkoutStatus("c-1")); }), c.error) << c.name;
        }
    }
}

TEST_F(CheckoutClientTest, ReadsOnlyTheMembersItNeedsOfAnAnswer)
{
    const CheckoutClient shopClient = client();
    const struct {
        const char* body;
        const char* status;
        std::int64_t credit;
    } cases[] = {
        {"", "open", 0},
        {R"({"status": "paid", "credit_cents": 2500})", "paid", 2500},
        {R"({"status": 3, "credit_cents": "2500"})", "open", 0},
        {R"({"status": "shipped", "credit_cents": 1250.0})", "shipped", 1250},
        {R"({"credit_cents": 12.5})", "open", 0},
    };
    for (const auto& c : cases) {
        shop.answer("GET", "/shop/licence", Answer{200, c.body, "application/json", {}});
        shop.answer("POST", "/shop/redeem", Answer{200, c.body, "application/json", {}});
        EXPECT_EQ(shopClient.poll("c-1"), c.status) << c.body;
        EXPECT_EQ(shopClient.giftBalance("GIFT-1"), c.credit) << c.body;
    }
    const auto redeem = shop.requests("/shop/redeem").front();
    EXPECT_EQ(redeem.body, R"({"code": "GIFT-1"})");
    EXPECT_EQ(redeem.header("Content-Type"), "application/json");
}

TEST_F(CheckoutClientTest, WithoutAnHTTPSBaseEveryCallIsOfflineBeforeAnyNetworkAccess)
{
    const std::filesystem::path pdf = folder / "poster.pdf";
    writeClientFile(pdf, 100);
    const std::string offline = "0 offline Purchases aren’t available in this version.";
    const std::optional<Url> bases[] = {
        std::nullopt,
        Url::parse("http://127.0.0.1:" + std::to_string(shop.port()) + "/shop"),
        Url::parse("file:///tmp/shop"),
        Url::parse("ftp://127.0.0.1:" + std::to_string(shop.port()) + "/shop"),
    };
    for (const auto& base : bases) {
        const std::string name = base ? base->text() : "no base";
        CheckoutClient offlineClient(base, "en");
        offlineClient.setCertificateAuthorities(shop.certificateFile());
        EXPECT_FALSE(offlineClient.apiBase().has_value()) << name;
        const std::function<void()> calls[] = {
            [&] { static_cast<void>(offlineClient.currentContract()); },
            [&] { static_cast<void>(offlineClient.checkoutStatus("c-1")); },
            [&] { static_cast<void>(offlineClient.poll("c-1")); },
            [&] { static_cast<void>(offlineClient.quote("A2", "none", "DE", std::nullopt, std::nullopt, 1)); },
            [&] { static_cast<void>(offlineClient.printCheckout(plainCheckout())); },
            [&] { offlineClient.uploadPrintPDF(pdf, "c-1", "gelato"); },
            [&] { static_cast<void>(offlineClient.giftBalance("GIFT-1")); },
            [&] { static_cast<void>(offlineClient.request("GET", "anything")); },
        };
        for (std::size_t i = 0; i < std::size(calls); ++i)
            EXPECT_EQ(apiErrorOf(calls[i]), offline) << name << ", call " << i;
    }
    EXPECT_TRUE(shop.requests().empty());

    // The order's own checks and the file's status come first.
    const CheckoutClient noBase(std::nullopt, "en");
    auto orphan = plainCheckout();
    orphan.subject.reset();
    EXPECT_THROW(static_cast<void>(noBase.printCheckout(orphan)), EngineError);
    EXPECT_THROW(noBase.uploadPrintPDF(folder / "missing.pdf", "c-1", "gelato"), std::filesystem::filesystem_error);
}

TEST_F(CheckoutClientTest, FetchesTheTermsInItsLocale)
{
    shop.answer("GET", "/shop/contracts/current", Answer::json(termsDocument("de")));
    const CheckoutContract contract = client("de").currentContract();
    EXPECT_EQ(contract.version(), "2024-06");
    EXPECT_EQ(contract.locale(), "de");

    const auto request = onlyRequest("/shop/contracts/current");
    EXPECT_EQ(request.method, "GET");
    EXPECT_EQ(request.query, "locale=de");
    EXPECT_EQ(request.body, "");
    EXPECT_FALSE(request.header("Content-Type").has_value());
    EXPECT_FALSE(request.header("Idempotency-Key").has_value());

    // A document in another language than the one asked for is refused.
    try {
        static_cast<void>(client("nl").currentContract());
        ADD_FAILURE() << "a German document accepted for Dutch";
    } catch (const EngineError& error) {
        EXPECT_EQ(error.message, "Invalid terms document");
    }
}

TEST_F(CheckoutClientTest, PercentEncodesQueryItems)
{
    shop.answer("GET", "/shop/licence", Answer::json(JSON::object({{"status", "paid"}})));
    const std::string checkout = "a b&c=d+e/f?g#h\u00fc";
    EXPECT_EQ(client().poll(checkout), "paid");
    const auto request = onlyRequest("/shop/licence");
    EXPECT_EQ(request.query, "checkout=a%20b%26c%3Dd%2Be%2Ff%3Fg%23h%C3%BC");
    EXPECT_EQ(request.queryItem("checkout"), checkout);
}

TEST_F(CheckoutClientTest, SendsQuoteBodiesAsCanonicalText)
{
    shop.answer("POST", "/shop/quote", Answer::json(JSON::object({{"quote_id", "q-1"}, {"total_cents", 4900}})));
    const struct {
        std::optional<std::string> project, subject;
        std::int64_t quantity;
        const char* size;
        const char* body;
    } cases[] = {
        {std::nullopt, std::nullopt, 1, "A2", R"({"country": "DE", "frame": "oak", "size": "A2"})"},
        {"p-7", "fp-1", 2, "A2",
         R"({"country": "DE", "frame": "oak", "project_id": "p-7", "quantity": 2, "size": "A2", "subject_fingerprint": "fp-1"})"},
        // Not checked: sent as they are.
        {"", "", 0, "", R"({"country": "DE", "frame": "oak", "project_id": "", "quantity": 0, "size": "", "subject_fingerprint": ""})"},
    };
    const CheckoutClient shopClient = client();
    for (const auto& c : cases) {
        const JSON answer = shopClient.quote(c.size, "oak", "DE", c.project, c.subject, c.quantity);
        EXPECT_EQ(answer, JSON::object({{"quote_id", "q-1"}, {"total_cents", 4900}}));
        const auto request = shop.requests("/shop/quote").back();
        EXPECT_EQ(request.method, "POST");
        EXPECT_EQ(request.body, c.body);
        EXPECT_EQ(request.header("Content-Type"), "application/json") << c.body;
        EXPECT_FALSE(request.header("Idempotency-Key").has_value()) << c.body;
    }
}

TEST_F(CheckoutClientTest, SendsTheWholeCheckoutSortedAndEscaped)
{
    shop.answer("POST", "/shop/checkout", Answer::json(JSON::object({{"checkout_id", "c-9"}, {"url", "https://pay"}})));
    CheckoutClient::PrintCheckout checkout = plainCheckout();
    checkout.address = JSON::object({{"name", "Anna M\u00fcller"}, {"city", "K\u00f6ln"}, {"lines", JSON::array({"Ring 1"})}});
    checkout.email = "anna@example.com";
    checkout.giftCode = " GIFT-1 ";
    checkout.instructions = " \n Leave it with the neighbours.\r\n ";
    checkout.note = "\tFor Mum's 60th\u2028";
    checkout.waiver = true;
    checkout.addOns = {"hanging-kit", "card"};
    checkout.approved = true;

    // The client's own locale is English; the terms were accepted in German.
    const JSON answer = client("en").printCheckout(checkout);
    EXPECT_EQ(answer, JSON::object({{"checkout_id", "c-9"}, {"url", "https://pay"}}));

    const auto request = onlyRequest("/shop/checkout");
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Content-Type"), "application/json");
    EXPECT_EQ(request.body,
              "{\"approved\": true, \"email\": \"anna@example.com\", \"gift_code\": \" GIFT-1 \", "
              "\"items\": [\"hanging-kit\", \"card\"], \"locale\": \"de\", "
              "\"print\": {\"delivery_instructions\": \"Leave it with the neighbours.\", "
              "\"note\": \"For Mum's 60th\", \"quantity\": 1, \"quote_id\": \"q-42\", "
              "\"shipping_address\": {\"city\": \"K\\u00f6ln\", \"lines\": [\"Ring 1\"], \"name\": \"Anna M\\u00fcller\"}}, "
              "\"project_id\": \"p-7\", \"subject_fingerprint\": \"fp-1\", \"terms_accepted\": true, "
              "\"terms_sha256\": \"" +
                  sha256Hex(termsText) +
                  "\", \"terms_version\": \"2024-06\", \"withdrawal_waiver\": true}");
}

TEST_F(CheckoutClientTest, LeavesOutWhatAnOrderDoesNotHave)
{
    shop.answer("POST", "/shop/checkout", Answer::json(JSON::object()));
    CheckoutClient::PrintCheckout checkout = plainCheckout();
    checkout.email = "";
    checkout.instructions = " \n\u2029\t ";
    checkout.subject = "";  // present though empty: sent
    static_cast<void>(client().printCheckout(checkout));
    EXPECT_EQ(onlyRequest("/shop/checkout").body,
              "{\"locale\": \"de\", \"print\": {\"quantity\": 1, \"quote_id\": \"q-42\", "
              "\"shipping_address\": {\"name\": \"Anna\"}}, \"project_id\": \"p-7\", \"subject_fingerprint\": \"\", "
              "\"terms_accepted\": true, \"terms_sha256\": \"" +
                  sha256Hex(termsText) + "\", \"terms_version\": \"2024-06\", \"withdrawal_waiver\": false}");
}

TEST_F(CheckoutClientTest, CutsInstructionsAndNotesByCharacters)
{
    shop.answer("POST", "/shop/checkout", Answer::json(JSON::object()));
    const auto repeated = [](const std::string& piece, std::size_t count) {
        std::string text;
        for (std::size_t i = 0; i < count; ++i)
            text += piece;
        return text;
    };
    const std::string accented = "e\u0301";  // one character of two scalars
    const std::string family = "\U0001F469\u200D\U0001F467";  // one character of three scalars
    const struct {
        const char* name;
        std::string instructions, note;
        std::string sentInstructions, sentNote;
    } cases[] = {
        {"at the limits", repeated("x", 200), repeated("y", 300), repeated("x", 200), repeated("y", 300)},
        {"over the limits", repeated("x", 250), repeated("y", 301), repeated("x", 200), repeated("y", 300)},
        {"combined characters", repeated(accented, 250), repeated(family, 301), repeated(accented, 200),
         repeated(family, 300)},
        {"trimmed before the cut", "  " + repeated("x", 200) + "z", "\n\n" + repeated("y", 300) + "z",
         repeated("x", 200), repeated("y", 300)},
    };
    const CheckoutClient shopClient = client();
    for (const auto& c : cases) {
        CheckoutClient::PrintCheckout checkout = plainCheckout();
        checkout.instructions = c.instructions;
        checkout.note = c.note;
        static_cast<void>(shopClient.printCheckout(checkout));
        const JSON print = *shop.requests("/shop/checkout").back().json()["print"];
        EXPECT_EQ(print["delivery_instructions"], JSON(c.sentInstructions)) << c.name;
        EXPECT_EQ(print["note"], JSON(c.sentNote)) << c.name;
    }
}

TEST_F(CheckoutClientTest, RefusesAnOrderWithoutItsPosterAndSendsNothing)
{
    auto noSubject = plainCheckout();
    noSubject.subject.reset();
    auto noProject = plainCheckout();
    noProject.project = "";
    const CheckoutClient shopClient = client();
    for (const auto& checkout : {noSubject, noProject}) {
        try {
            static_cast<void>(shopClient.printCheckout(checkout));
            ADD_FAILURE() << "an order without " << (checkout.subject ? "project" : "subject") << " sent";
        } catch (const EngineError& error) {
            EXPECT_EQ(error.message, "This order is missing its poster. Open the project again, then order.");
        }
    }
    EXPECT_TRUE(shop.requests().empty());
}

TEST_F(CheckoutClientTest, GivesEachCheckoutAnIdempotencyKeyOfItsOwn)
{
    shop.answer("POST", "/shop/checkout", Answer::json(JSON::object()));
    const CheckoutClient shopClient = client();
    static_cast<void>(shopClient.printCheckout(plainCheckout()));
    static_cast<void>(shopClient.printCheckout(plainCheckout()));
    const auto requests = shop.requests("/shop/checkout");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].body, requests[1].body);
    const auto first = requests[0].header("Idempotency-Key");
    const auto second = requests[1].header("Idempotency-Key");
    ASSERT_TRUE(first && second);
    EXPECT_NE(*first, *second);
    for (const std::string& key : {*first, *second}) {
        EXPECT_EQ(key.size(), 36u) << key;
        EXPECT_EQ(key.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << key;
        EXPECT_EQ(key[14], '4') << key;
    }
}

TEST_F(CheckoutClientTest, UploadsTheFileFromDiskWithTheTargetsMethodAndHeaders)
{
    const std::filesystem::path pdf = folder / "poster.pdf";
    writeClientFile(pdf, 3000);
    const std::string bytes = testing::readText(pdf);
    shop.answer("PUT", "/storage/p.pdf", Answer{200, "<ok/>", "text/xml", {}});
    shop.answer("POST", "/storage/p.pdf", Answer{204, "", "", {}});

    const struct {
        const char* name;
        JSON target;
        const char* method;
    } cases[] = {
        {"no method",
         JSON::object({{"url", shop.origin() + "/storage/p.pdf?sig=a%2Fb"},
                       {"headers", JSON::object({{"Content-Type", "application/pdf"},
                                                 {"X-Size", 3000},
                                                 {"x-amz-meta-checkout", "c-1"},
                                                 {"X-Dropped", "yes"},
                                                 {"x-dropped", nullptr}})}}),
         "PUT"},
        {"a method", JSON::object({{"url", shop.origin() + "/storage/p.pdf?sig=a%2Fb"}, {"method", "POST"}}), "POST"},
    };
    const CheckoutClient shopClient = client();
    for (const auto& c : cases) {
        uploadTarget(c.target);
        shopClient.uploadPrintPDF(pdf, "c-1", "gelato");
        const auto upload = shop.requests("/storage/p.pdf").back();
        EXPECT_EQ(upload.method, c.method) << c.name;
        EXPECT_EQ(upload.query, "sig=a%2Fb") << c.name;
        EXPECT_EQ(upload.body, bytes) << c.name;
        EXPECT_FALSE(upload.header("Expect").has_value()) << c.name;
        EXPECT_FALSE(upload.header("Idempotency-Key").has_value()) << c.name;
        EXPECT_FALSE(upload.header("X-Size").has_value()) << c.name;
        EXPECT_FALSE(upload.header("X-Dropped").has_value()) << c.name;
    }
    const auto withHeaders = shop.requests("/storage/p.pdf").front();
    EXPECT_EQ(withHeaders.header("Content-Type"), "application/pdf");
    EXPECT_EQ(withHeaders.header("x-amz-meta-checkout"), "c-1");

    const auto target = shop.requests("/shop/upload-url").front();
    EXPECT_EQ(target.body, R"({"checkout_id": "c-1", "pdf_profile": "gelato", "size_bytes": 3000})");
}

TEST_F(CheckoutClientTest, RefusesUploadTargetsItCannotSendSafely)
{
    const std::filesystem::path pdf = folder / "poster.pdf";
    writeClientFile(pdf, 100);
    const std::string storage = shop.origin() + "/storage/p.pdf";
    shop.answer("PUT", "/storage/p.pdf", Answer{200, "", "", {}});
    const struct {
        const char* name;
        JSON target;
    } cases[] = {
        {"no url", JSON::object({{"method", "PUT"}})},
        {"a numeric url", JSON::object({{"url", 7}})},
        {"no URL at all", JSON::object({{"url", "storage/p.pdf"}})},
        {"plain http", JSON::object({{"url", "http://127.0.0.1:" + std::to_string(shop.port()) + "/storage/p.pdf"}})},
        {"a local file", JSON::object({{"url", "file://" + (folder / "stolen.pdf").string()}})},
        {"ftp", JSON::object({{"url", "ftp://127.0.0.1/p.pdf"}})},
        {"a method that is no token", JSON::object({{"url", storage}, {"method", "PUT /other HTTP/1.1\r\nX:"}})},
        {"an empty method", JSON::object({{"url", storage}, {"method", ""}})},
        {"a header value with a line break",
         JSON::object({{"url", storage}, {"headers", JSON::object({{"X-Meta", "a\r\nX-Injected: yes"}})}})},
        {"a header value with a NUL", JSON::object({{"url", storage}, {"headers", JSON::object({{"X-Meta", std::string("a\0b", 3)}})}})},
        {"a header name with a line break",
         JSON::object({{"url", storage}, {"headers", JSON::object({{"X-Injected: yes\r\nX-Meta", "a"}})}})},
    };
    const CheckoutClient shopClient = client();
    for (const auto& c : cases) {
        uploadTarget(c.target);
        EXPECT_EQ(apiErrorOf([&] { shopClient.uploadPrintPDF(pdf, "c-1", "gelato"); }),
                  "0 invalid The print file could not be sent.")
            << c.name;
    }
    EXPECT_TRUE(shop.requests("/storage/p.pdf").empty());
    EXPECT_FALSE(std::filesystem::exists(folder / "stolen.pdf"));
}

TEST_F(CheckoutClientTest, SendsPlaceholderTargetsToTheSubstituteStorageOnly)
{
    testing::LoopbackServer storage;
    storage.answer("PUT", "/bucket/p.pdf", Answer{200, "", "", {}});
    shop.answer("PUT", "/bucket/p.pdf", Answer{200, "", "", {}});
    const std::filesystem::path pdf = folder / "poster.pdf";
    writeClientFile(pdf, 100);

    // The substitute storage trusts the same test authority as the shop: one file with both.
    const std::filesystem::path authorities = folder / "authorities.pem";
    {
        std::ofstream file(authorities);
        file << testing::readText(shop.certificateFile()) << testing::readText(storage.certificateFile());
    }
    CheckoutClient shopClient = client();
    shopClient.setCertificateAuthorities(authorities);
    shopClient.setFakeStorage(Url::parse(storage.origin()));

    uploadTarget(JSON::object({{"url", "https://storage.rirazovar.invalid:8443/bucket/p.pdf?sig=abc"}}));
    shopClient.uploadPrintPDF(pdf, "c-1", "gelato");
    ASSERT_EQ(storage.requests("/bucket/p.pdf").size(), 1u);
    EXPECT_EQ(storage.requests("/bucket/p.pdf").front().query, "sig=abc");
    EXPECT_EQ(storage.requests("/bucket/p.pdf").front().header("Host"), "127.0.0.1:" + std::to_string(storage.port()));

    // A target on another host goes where it says.
    uploadTarget(JSON::object({{"url", shop.origin() + "/bucket/p.pdf"}}));
    shopClient.uploadPrintPDF(pdf, "c-1", "gelato");
    EXPECT_EQ(storage.requests("/bucket/p.pdf").size(), 1u);
    EXPECT_EQ(shop.requests("/bucket/p.pdf").size(), 1u);

    // The substitute must speak https itself.
    shopClient.setFakeStorage(Url::parse("http://127.0.0.1:" + std::to_string(storage.port())));
    uploadTarget(JSON::object({{"url", "https://storage.rirazovar.invalid/bucket/p.pdf"}}));
    EXPECT_EQ(apiErrorOf([&] { shopClient.uploadPrintPDF(pdf, "c-1", "gelato"); }),
              "0 invalid The print file could not be sent.");
    EXPECT_EQ(storage.requests().size(), 1u);
}

TEST_F(CheckoutClientTest, ReportsAStorageRefusalAsAnUploadFailure)
{
    const std::filesystem::path pdf = folder / "poster.pdf";
    writeClientFile(pdf, 100);
    uploadTarget(JSON::object({{"url", shop.origin() + "/storage/p.pdf"}}));
    shop.answer("PUT", "/storage/p.pdf",
                Answer::json(JSON::object({{"error", "denied"}, {"message", "Signature expired"}}), 403));
    EXPECT_EQ(apiErrorOf([&] { client().uploadPrintPDF(pdf, "c-1", "gelato"); }),
              "403 upload The print file could not be sent. Check the connection and try again.");
}

TEST_F(CheckoutClientTest, ReadsThePrintFileBeforeAskingWhereItGoes)
{
    std::filesystem::create_directory(folder / "poster.pdf");
    uploadTarget(JSON::object({{"url", shop.origin() + "/storage/p.pdf"}}));
    const CheckoutClient shopClient = client();
    for (const auto& path : {folder / "missing.pdf", folder / "poster.pdf"}) {
        try {
            shopClient.uploadPrintPDF(path, "c-1", "gelato");
            ADD_FAILURE() << path << " sent";
        } catch (const std::filesystem::filesystem_error& error) {
            EXPECT_EQ(error.path1(), path);
        }
    }
    EXPECT_TRUE(shop.requests().empty());
}

TEST_F(CheckoutClientTest, ReportsUploadProgressRisingToOne)
{
    const std::filesystem::path pdf = folder / "poster.pdf";
    writeClientFile(pdf, 8 << 20);
    uploadTarget(JSON::object({{"url", shop.origin() + "/storage/p.pdf"}}));
    shop.answer("PUT", "/storage/p.pdf", Answer{200, "", "", {}});
    std::vector<double> fractions;
    client().uploadPrintPDF(pdf, "c-1", "gelato", [&](double fraction) { fractions.push_back(fraction); });
    ASSERT_FALSE(fractions.empty());
    EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
    EXPECT_EQ(std::adjacent_find(fractions.begin(), fractions.end()), fractions.end()) << "a fraction repeated";
    EXPECT_GT(fractions.front(), 0.0);
    EXPECT_EQ(fractions.back(), 1.0);
    EXPECT_EQ(shop.requests("/storage/p.pdf").front().body.size(), std::size_t{8} << 20);
}

TEST_F(CheckoutClientTest, PassesTransportFailuresOnWithoutRetrying)
{
    // No certificate to trust: the system's store does not know the loopback server.
    const CheckoutClient untrusting(Url::parse(shop.origin() + "/shop"), "en");
    EXPECT_THROW(static_cast<void>(untrusting.poll("c-1")), CheckoutClient::TransportError);

    // A redirect to plain http is not followed.
    shop.answer("GET", "/shop/licence",
                Answer{302, "", "text/plain", {{"Location", "http://127.0.0.1:" + std::to_string(shop.port()) + "/plain"}}});
    EXPECT_THROW(static_cast<void>(client().poll("c-1")), CheckoutClient::TransportError);
    EXPECT_EQ(shop.requests().size(), 1u);

    // A redirect within https is.
    shop.answer("GET", "/shop/licence", Answer{307, "", "text/plain", {{"Location", shop.origin() + "/shop/moved"}}});
    shop.answer("GET", "/shop/moved", Answer::json(JSON::object({{"status", "paid"}})));
    EXPECT_EQ(client().poll("c-1"), "paid");
}

// A server that drips its answer, or sends far more than any answer of the service, holds no call for
// long and fills no memory: each call has a deadline and each answer a size limit.
TEST_F(CheckoutClientTest, GivesUpOnAnswersTooSlowOrTooLarge)
{
    CheckoutClient shopClient = client();
    CheckoutClient::Limits limits;
    limits.serviceDeadline = std::chrono::milliseconds(1500);
    limits.uploadDeadline = std::chrono::milliseconds(1500);
    limits.answerBytes = 64 * 1024;
    shopClient.setLimits(limits);
    const auto within = [](const std::function<void()>& call, const char* name) {
        const auto start = std::chrono::steady_clock::now();
        call();
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6)) << name;
    };

    // Two bytes a second of an answer that would be well formed, for minutes.
    const Answer dripping{200, "  ", "application/json", {}, false, 400, std::chrono::milliseconds(1000)};
    shop.answer("GET", "/shop/licence", dripping);
    within([&] { EXPECT_THROW(static_cast<void>(shopClient.poll("c-1")), CheckoutClient::TransportError); },
           "a dripping answer");

    // A gigabyte of blanks, sent as fast as it goes.
    const std::string blanks(64 * 1024, ' ');
    shop.answer("GET", "/shop/licence", Answer{200, blanks, "application/json", {}, false, 16384});
    within([&] {
        EXPECT_EQ(apiErrorOf([&] { static_cast<void>(shopClient.poll("c-1")); }),
                  "200 unreadable The purchase service didn’t answer (200).");
    }, "a huge success");
    shop.answer("GET", "/shop/licence", Answer{503, blanks, "application/json", {}, false, 16384});
    within([&] {
        EXPECT_EQ(apiErrorOf([&] { static_cast<void>(shopClient.poll("c-1")); }),
                  "503 http_503 The purchase service didn’t answer (503).");
    }, "a huge refusal");

    // The storage that takes the print file and then drips its answer.
    const std::filesystem::path pdf = folder / "poster.pdf";
    writeClientFile(pdf, 100);
    uploadTarget(JSON::object({{"url", shop.origin() + "/storage/p.pdf"}}));
    shop.answer("PUT", "/storage/p.pdf", dripping);
    within([&] { EXPECT_THROW(shopClient.uploadPrintPDF(pdf, "c-1", "gelato"), CheckoutClient::TransportError); },
           "a dripping storage");

    // The defaults are far above any answer of the service, and give a large file time on a slow line.
    EXPECT_EQ(CheckoutClient::Limits{}.serviceDeadline, std::chrono::minutes(2));
    EXPECT_EQ(CheckoutClient::Limits{}.answerBytes, std::size_t{4} << 20);
}

TEST_F(CheckoutClientTest, RunsCallsAtTheSameTime)
{
    shop.route("POST", "/shop/redeem", [](const testing::LoopbackServer::Request& request) {
        const std::string code = request.json()["code"]->asString().value_or("");
        return Answer::json(JSON::object({{"credit_cents", static_cast<std::int64_t>(code.size() * 100)}}));
    });
    const CheckoutClient shopClient = client();
    std::vector<std::int64_t> credits(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < credits.size(); ++i)
        threads.emplace_back([&, i] {
            try {
                credits[i] = shopClient.giftBalance(std::string(i + 1, 'G'));
            } catch (const std::exception& error) {
                ADD_FAILURE() << i << ": " << error.what();
            }
        });
    for (auto& thread : threads)
        thread.join();
    for (std::size_t i = 0; i < credits.size(); ++i)
        EXPECT_EQ(credits[i], static_cast<std::int64_t>((i + 1) * 100)) << i;
}

}  // namespace
}  // namespace rirazovar
