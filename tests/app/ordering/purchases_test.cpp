#include "app/ordering/purchases.h"

#include <QTest>
#include <QThread>
#include <chrono>
#include <fstream>

#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/task_cancellation.h"
#include "app/studio/error_text.h"
#include "engine/core/engine_error.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/app/ordering/web_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

using Answer = testing::LoopbackServer::Answer;
using Request = testing::LoopbackServer::Request;

// A refusal as "status code message", or what else the future ended with.
QString outcome(const QFuture<JSON>& future)
{
    if (const auto refusal = testing::failureOf<Purchases::APIError>(future))
        return QStringLiteral("%1 %2 %3").arg(refusal->status).arg(QString::fromStdString(refusal->code),
                                                                    QString::fromStdString(refusal->message));
    if (const auto transport = testing::failureOf<Purchases::TransportError>(future))
        return QStringLiteral("transport: ") + QString::fromStdString(transport->message);
    try {
        return QString::fromStdString(future.result().pythonCanonicalText());
    } catch (const std::exception& error) {
        return QStringLiteral("failed: ") + QString::fromUtf8(error.what());
    }
}

}  // namespace

class PurchasesTest : public QObject {
    Q_OBJECT
private slots:
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup()
    {
        installInterfaceLanguage("en");
        home_.reset();
    }
    void speaksTheInterfaceLanguage();
    void legalPagesHaveTheirNamesInEachLanguage();
    void legalPagesAreOnTheWebsiteOfTheBase();
    void takesOnlyAPlainHTTPSBase();
    void keepsTheInstallIDUntilItsKeyGoes();
    void sendsNothingWithoutABase();
    void turnsRefusalsIntoOneError();
    void sendsThePathQueryHeadersAndBody();
    void asksTheOrderStatusAndTheTermsInTheShopsLanguage();
    void streamsThePrintFileToTheNamedTarget();
    void refusesUploadTargetsThatAreNotPlainHTTPS();
    void wordsTransportFailuresForTheUser();
    void endsTheTransferWhenTheTaskEnds();

private:
    std::unique_ptr<testing::TemporaryHome> home_;
};

void PurchasesTest::speaksTheInterfaceLanguage()
{
    for (const auto& language : appLanguages()) {
        installInterfaceLanguage(language.code);
        QCOMPARE(Purchases::languageCode(), language.code);
    }
    installInterfaceLanguage("zh");
    QCOMPARE(Purchases::languageCode(), QString("en"));
}

void PurchasesTest::legalPagesHaveTheirNamesInEachLanguage()
{
    const struct {
        const char* language;
        const char* terms;
        const char* withdraw;
        const char* company;
        const char* privacy;
    } cases[] = {
        {"en", "terms", "withdraw", "company", "privacy"},
        {"nl", "voorwaarden", "herroepen", "bedrijfsgegevens", "privacy"},
        {"es", "condiciones", "desistimiento", "aviso-legal", "privacidad"},
        {"de", "agb", "widerruf", "impressum", "datenschutz"},
        {"fr", "conditions", "retractation", "mentions-legales", "confidentialite"},
        {"pt", "termos", "livre-resolucao", "informacao-legal", "privacidade"},
        {"it", "condizioni", "recesso", "note-legali", "privacy"},
    };
    for (const auto& c : cases) {
        const QString language = c.language;
        QCOMPARE(Purchases::legalPageSlug(language, "terms"), QString(c.terms));
        QCOMPARE(Purchases::legalPageSlug(language, "withdraw"), QString(c.withdraw));
        QCOMPARE(Purchases::legalPageSlug(language, "company"), QString(c.company));
        QCOMPARE(Purchases::legalPageSlug(language, "privacy"), QString(c.privacy));
        // A page the table does not know keeps its own name.
        QCOMPARE(Purchases::legalPageSlug(language, "shipping"), QString("shipping"));
    }
    QCOMPARE(Purchases::legalPageSlug("zh", "terms"), QString("terms"));
}

void PurchasesTest::legalPagesAreOnTheWebsiteOfTheBase()
{
    const Purchases::Configuration saved = Purchases::configuration();
    Purchases::configuration().apiBase.clear();
    const QString fallback = Purchases::websiteHost();
    QVERIFY(!fallback.isEmpty());
    const struct {
        const char* base;
        const char* language;
        const char* page;
        QString address;
    } cases[] = {
        {"https://api.rirazovar.com/v1/", "de", "withdraw", "https://www.rirazovar.com/de/widerruf/"},
        {"https://api.shop.api.example/", "fr", "company", "https://www.shop.www.example/fr/mentions-legales/"},
        {"https://shop.example.org", "it", "privacy", "https://shop.example.org/it/privacy/"},
        {"https://127.0.0.1:8443/shop/", "es", "terms", "https://127.0.0.1/es/condiciones/"},
        // Without a usable base, the build's web host.
        {"", "zh", "terms", "https://" + fallback + "/en/terms/"},
        {"http://api.rirazovar.com/", "pt", "withdraw", "https://" + fallback + "/pt/livre-resolucao/"},
        {"api.rirazovar.com", "de", "company", "https://" + fallback + "/de/impressum/"},
    };
    for (const auto& c : cases) {
        Purchases::configuration().apiBase = c.base;
        installInterfaceLanguage(c.language);
        QCOMPARE(Purchases::websiteURL(c.page), QUrl(c.address));
    }
    Purchases::configuration() = saved;
}

void PurchasesTest::takesOnlyAPlainHTTPSBase()
{
    const Purchases::Configuration saved = Purchases::configuration();
    const struct {
        const char* base;
        std::optional<std::string> url;
    } cases[] = {
        {"https://api.rirazovar.com/v1", "https://api.rirazovar.com/v1"},
        {"HTTPS://api.rirazovar.com", "HTTPS://api.rirazovar.com"},
        {"", std::nullopt},
        {"http://api.rirazovar.com", std::nullopt},
        {"file:///etc/passwd", std::nullopt},
        {"https://", std::nullopt},
        {"api.rirazovar.com", std::nullopt},
        {"https://api.rirazovar.com/ v1", std::nullopt},
    };
    for (const auto& c : cases) {
        Purchases::configuration().apiBase = c.base;
        const auto base = Purchases::apiBase();
        QVERIFY2((base ? std::optional<std::string>(base->text()) : std::nullopt) == c.url, c.base);
    }
    Purchases::configuration() = saved;
}

void PurchasesTest::keepsTheInstallIDUntilItsKeyGoes()
{
    const QString first = Purchases::installID();
    QVERIFY2(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$")
                 .match(first)
                 .hasMatch(),
             qPrintable(first));
    QCOMPARE(Purchases::installID(), first);
    QCOMPARE(appSettings()->value("installID").toString(), first);

    appSettings()->remove("installID");
    const QString second = Purchases::installID();
    QVERIFY(second != first);
    QCOMPARE(Purchases::installID(), second);
    QCOMPARE(appSettings()->value("installID").toString(), second);
}

void PurchasesTest::sendsNothingWithoutABase()
{
    testing::LoopbackShop shop;
    for (const char* base : {"", "http://127.0.0.1:1/shop/", "not an address"}) {
        Purchases::configuration().apiBase = base;
        const auto future = Purchases::request("GET", "quote");
        QVERIFY(testing::finishes(future));
        QCOMPARE(outcome(future), QString("0 offline Purchases aren’t available in this version."));
        const auto terms = Purchases::currentTerms();
        QVERIFY(testing::finishes(terms));
        QVERIFY(testing::failureOf<Purchases::APIError>(terms));
    }
    QCOMPARE(shop.server.requests().size(), std::size_t(0));
}

void PurchasesTest::turnsRefusalsIntoOneError()
{
    testing::LoopbackShop shop;
    const struct {
        const char* name;
        int status;
        const char* body;
        const char* contentType;
        QString outcome;
    } cases[] = {
        {"404 with both texts", 404, R"({"error": "not_found", "message": "No such <i>checkout</i>."})",
         "application/json", "404 not_found No such <i>checkout</i>."},
        {"502 with an HTML page", 502, "<html><body>Bad gateway</body></html>", "text/html",
         "502 http_502 The purchase service didn’t answer (502)."},
        {"429 without a message", 429, "", "application/json", "429 http_429 Too many attempts. Try again in a minute."},
        {"429 with a message", 429, R"({"message": "Slow down."})", "application/json", "429 http_429 Slow down."},
        {"an error that is a number", 503, R"({"error": 17})", "application/json",
         "503 http_503 The purchase service didn’t answer (503)."},
        {"200 with an empty body", 200, "", "application/json", "{}"},
        {"200 that is no JSON", 200, "OK", "text/plain", "200 unreadable The purchase service didn’t answer (200)."},
    };
    for (const auto& c : cases) {
        shop.server.answer("GET", "/shop/licence", Answer{c.status, c.body, c.contentType, {}});
        const auto future = Purchases::checkoutStatus("co_1");
        QVERIFY(testing::finishes(future));
        QVERIFY2(outcome(future) == c.outcome, qPrintable(QString(c.name) + ": " + outcome(future)));
    }

    // The message is shown as the service wrote it, also in another language; the fallbacks are ours.
    installInterfaceLanguage("de");
    shop.server.answer("GET", "/shop/licence", Answer{502, "", "text/html", {}});
    const auto german = Purchases::checkoutStatus("co_1");
    QVERIFY(testing::finishes(german));
    QCOMPARE(testing::failureOf<Purchases::APIError>(german)->code, std::string("http_502"));
    QVERIFY(!outcome(german).contains("didn’t answer"));
    QVERIFY(outcome(german).contains("502"));
}

void PurchasesTest::sendsThePathQueryHeadersAndBody()
{
    testing::LoopbackShop shop;
    shop.server.answer("POST", "/shop/checkout", Answer::json(JSON::object({{"checkout_id", "co_9"}})));
    shop.server.answer("GET", "/shop/contracts/current", Answer::json(JSON::object()));

    const JSON body = JSON::object({{"quote_id", "q-1"},
                                    {"print", JSON::object({{"quantity", 2}, {"note", "Für Oma & Opa"}})},
                                    {"locale", "de"}});
    const auto checkout = Purchases::request("POST", "checkout", {}, body, "7F1C-KEY");
    QVERIFY(testing::finishes(checkout));
    QCOMPARE(outcome(checkout), QString(R"({"checkout_id": "co_9"})"));

    const auto requests = shop.server.requests("/shop/checkout");
    QCOMPARE(requests.size(), std::size_t(1));
    const Request& sent = requests.front();
    QCOMPARE(sent.method, std::string("POST"));
    QCOMPARE(sent.target, std::string("/shop/checkout"));
    QCOMPARE(sent.header("Content-Type"), std::optional<std::string>("application/json"));
    QCOMPARE(sent.header("Idempotency-Key"), std::optional<std::string>("7F1C-KEY"));
    // The engine's sending text: members sorted by key at every level, non-ASCII escaped.
    QCOMPARE(sent.body, std::string(R"({"locale": "de", "print": {"note": "F\u00fcr Oma & Opa", "quantity": 2}, )"
                                    R"("quote_id": "q-1"})"));
    QVERIFY(JSON::parse(sent.body) == JSON::object({{"locale", "de"},
                                                    {"print", JSON::object({{"note", "Für Oma & Opa"}, {"quantity", 2}})},
                                                    {"quote_id", "q-1"}}));

    // Query items in their order, encoded; no query, no "?"; without a body neither body nor type.
    const auto terms = Purchases::request("GET", "contracts/current", {{"z", "1"}, {"a", "b & c=d"}});
    QVERIFY(testing::finishes(terms));
    const auto bare = Purchases::request("GET", "contracts/current");
    QVERIFY(testing::finishes(bare));
    const auto asked = shop.server.requests("/shop/contracts/current");
    QCOMPARE(asked.size(), std::size_t(2));
    QCOMPARE(asked[0].target, std::string("/shop/contracts/current?z=1&a=b%20%26%20c%3Dd"));
    QCOMPARE(asked[1].target, std::string("/shop/contracts/current"));
    QVERIFY(asked[1].body.empty());
    QCOMPARE(asked[1].header("Content-Type"), std::nullopt);
    QCOMPARE(asked[1].header("Idempotency-Key"), std::nullopt);
}

void PurchasesTest::asksTheOrderStatusAndTheTermsInTheShopsLanguage()
{
    testing::LoopbackShop shop;
    const JSON status = JSON::object({{"checkout_id", "co_1"}, {"status", "paid"}});
    shop.server.answer("GET", "/shop/licence", Answer::json(status));
    const auto answer = Purchases::checkoutStatus("co 1&x");
    QVERIFY(testing::finishes(answer));
    QVERIFY(answer.result() == status);
    QCOMPARE(shop.server.requests("/shop/licence").front().target, std::string("/shop/licence?checkout=co%201%26x"));

    installInterfaceLanguage("de");
    shop.server.answer("GET", "/shop/contracts/current", Answer::json(testing::termsDocument("de")));
    const auto terms = Purchases::currentTerms();
    QVERIFY(testing::finishes(terms));
    QCOMPARE(terms.result().locale(), std::string("de"));
    QCOMPARE(terms.result().version(), std::string("2024-06"));
    QCOMPARE(shop.server.requests("/shop/contracts/current").front().target,
             std::string("/shop/contracts/current?locale=de"));

    // Terms in another language, or whose digest is not their text's, are refused by their parser.
    const struct {
        const char* name;
        JSON document;
    } refused[] = {
        {"another language", testing::termsDocument("en")},
        {"a wrong digest", [] {
             JSON document = testing::termsDocument("de");
             document.set("sha256", std::string(64, '0'));
             return document;
         }()},
    };
    for (const auto& c : refused) {
        shop.server.answer("GET", "/shop/contracts/current", Answer::json(c.document));
        const auto future = Purchases::currentTerms();
        QVERIFY(testing::finishes(future));
        const auto error = testing::failureOf<EngineError>(future);
        QVERIFY2(error && error->message == "Invalid terms document", c.name);
    }
}

void PurchasesTest::streamsThePrintFileToTheNamedTarget()
{
    testing::LoopbackShop shop;
    testing::TemporaryFolder folder;
    const auto file = folder / "poster.pdf";
    std::string contents;
    for (int i = 0; i < 300000; ++i)
        contents += static_cast<char>('a' + i % 26);
    std::ofstream(file, std::ios::binary) << contents;

    const struct {
        const char* name;
        JSON target;
        std::string method;
    } cases[] = {
        {"no method, one header and a null one",
         JSON::object({{"url", shop.server.origin() + "/storage/put.pdf?sig=1"},
                       {"headers", JSON::object({{"x-amz-acl", "private"}, {"X-Dropped", JSON()}})}}),
         "PUT"},
        {"a method of its own", JSON::object({{"url", shop.server.origin() + "/storage/post.pdf"}, {"method", "POST"}}),
         "POST"},
    };
    for (const auto& c : cases) {
        shop.server.answer("POST", "/shop/upload-url", Answer::json(c.target));
        shop.server.answer(c.method, c.method == "PUT" ? "/storage/put.pdf" : "/storage/post.pdf", Answer{});
        const auto upload = Purchases::uploadPrintPDF(file, "co_7", "gelato");
        QVERIFY2(testing::finishes(upload), c.name);
        QVERIFY2(!testing::failureOf<std::exception>(upload), c.name);
    }

    const auto asked = shop.server.requests("/shop/upload-url");
    QCOMPARE(asked.size(), std::size_t(2));
    QCOMPARE(asked[0].body, std::string(R"({"checkout_id": "co_7", "pdf_profile": "gelato", "size_bytes": 300000})"));
    const auto put = shop.server.requests("/storage/put.pdf");
    QCOMPARE(put.size(), std::size_t(1));
    QCOMPARE(put[0].method, std::string("PUT"));
    QCOMPARE(put[0].target, std::string("/storage/put.pdf?sig=1"));
    QVERIFY(put[0].body == contents);
    // The answer's string headers and nothing of the client's own beyond what HTTP needs.
    QStringList headers;
    for (const auto& [name, value] : put[0].headers)
        headers << QString::fromStdString(name).toLower();
    headers.sort();
    QCOMPARE(headers, (QStringList{"accept", "content-length", "host", "x-amz-acl"}));
    QCOMPARE(put[0].header("x-amz-acl"), std::optional<std::string>("private"));
    QCOMPARE(shop.server.requests("/storage/post.pdf").front().method, std::string("POST"));

    // A storage that does not take the file.
    shop.server.answer("POST", "/shop/upload-url",
                       Answer::json(JSON::object({{"url", shop.server.origin() + "/storage/full.pdf"}})));
    shop.server.answer("PUT", "/storage/full.pdf", Answer{403, "<Error/>", "text/xml", {}});
    const auto refused = Purchases::uploadPrintPDF(file, "co_7", "gelato");
    QVERIFY(testing::finishes(refused));
    const auto error = testing::failureOf<Purchases::APIError>(refused);
    QVERIFY(error);
    QCOMPARE(error->status, std::int64_t(403));
    QCOMPARE(error->code, std::string("upload"));
    QCOMPARE(error->message, std::string("The print file could not be sent. Check the connection and try again."));

    // A file that is not there fails before the shop is asked.
    const auto missing = Purchases::uploadPrintPDF(folder / "gone.pdf", "co_7", "gelato");
    QVERIFY(testing::finishes(missing));
    QVERIFY(testing::failureOf<std::filesystem::filesystem_error>(missing));
    QCOMPARE(shop.server.requests("/shop/upload-url").size(), std::size_t(3));
}

void PurchasesTest::refusesUploadTargetsThatAreNotPlainHTTPS()
{
    testing::LoopbackShop shop;
    testing::TemporaryFolder folder;
    const auto file = folder / "poster.pdf";
    std::ofstream(file) << "%PDF-1.3";
    for (const char* url : {"file:///etc/passwd", "http://127.0.0.1:9/storage", "https://", "not a url"}) {
        shop.server.answer("POST", "/shop/upload-url", Answer::json(JSON::object({{"url", url}})));
        const auto upload = Purchases::uploadPrintPDF(file, "co_7", "gelato");
        QVERIFY(testing::finishes(upload));
        const auto error = testing::failureOf<Purchases::APIError>(upload);
        QVERIFY2(error && error->status == 0 && error->code == "invalid" &&
                     error->message == "The print file could not be sent.",
                 url);
    }
}

void PurchasesTest::wordsTransportFailuresForTheUser()
{
    testing::LoopbackShop shop;
    using Kind = Purchases::TransportError::Kind;
    struct Case {
        const char* name;
        Kind kind;
        const char* message;  // the user's sentence, which every screen shows as it stands
    };
    const auto check = [](const QFuture<JSON>& future, const Case& c) {
        QVERIFY2(testing::finishes(future), c.name);
        const auto failure = testing::failureOf<Purchases::TransportError>(future);
        QVERIFY2(failure, qPrintable(QString(c.name) + ": " + outcome(future)));
        QVERIFY2(failure->kind == c.kind, c.name);
        QCOMPARE(QString::fromStdString(failure->message), QString::fromUtf8(c.message));
        QCOMPARE(ErrorText::friendly(QString::fromStdString(failure->message)), QString::fromUtf8(c.message));
    };
    const Purchases::Configuration loopback = Purchases::configuration();

    // A host that cannot be resolved.
    Purchases::configuration().apiBase = "https://shop.rirazovar.invalid/";
    check(Purchases::checkoutStatus("co_1"),
          {"an unresolvable host", Kind::noConnection, "No internet connection. Connect and try again."});

    // A port where nothing listens.
    Purchases::configuration().apiBase =
        QString::fromStdString("https://127.0.0.1:" + std::to_string(testing::closedPort()) + "/shop/");
    check(Purchases::checkoutStatus("co_1"),
          {"a refused connection", Kind::unreachable, "The server can’t be reached right now. Try again in a moment."});

    // A certificate nobody vouches for.
    Purchases::configuration() = loopback;
    Purchases::configuration().certificateAuthorities = std::nullopt;
    check(Purchases::checkoutStatus("co_1"),
          {"a certificate refused", Kind::insecure,
           "A secure connection to the server can’t be made. Check this computer’s date and time, then try again."});

    // An answer that breaks off after its headers.
    Purchases::configuration() = loopback;
    Answer dropped = Answer::json(JSON::object({{"status", "paid"}}));
    dropped.dropped = true;
    shop.server.answer("GET", "/shop/licence", dropped);
    check(Purchases::checkoutStatus("co_1"),
          {"a dropped connection", Kind::connectionLost, "No internet connection. Connect and try again."});

    // A service that stays silent past a shortened time-out.
    const testing::SilentRoute silent(shop.server, "/shop/contracts/current");
    Purchases::configuration().requestTimeout = std::chrono::milliseconds(200);
    check(Purchases::request("GET", "contracts/current"),
          {"a time-out", Kind::timedOut, "The server took too long to answer. Try again in a moment."});
}

void PurchasesTest::endsTheTransferWhenTheTaskEnds()
{
    testing::LoopbackShop shop;
    const testing::SilentRoute silent(shop.server, "/shop/contracts/current");

    // Cancelled while the service is silent: the call ends long before the service would answer.
    auto task = std::make_shared<TaskCancellation>();
    const auto started = std::chrono::steady_clock::now();
    const auto running = Purchases::request("GET", "contracts/current", {}, std::nullopt, std::nullopt, task);
    QTest::qWait(100);
    task->cancel();
    QVERIFY(testing::finishes(running));
    QVERIFY(std::chrono::steady_clock::now() - started < std::chrono::seconds(4));
    const auto failure = testing::failureOf<Purchases::TransportError>(running);
    QVERIFY(failure);
    QVERIFY(failure->kind == Purchases::TransportError::Kind::cancelled);

    // A task let go ends its transfer too; one cancelled already sends nothing.
    auto dropped = std::make_shared<TaskCancellation>();
    const auto forgotten = Purchases::currentTerms(dropped);
    QTest::qWait(100);
    dropped.reset();
    QVERIFY(testing::finishes(forgotten));
    QVERIFY(testing::failureOf<Purchases::TransportError>(forgotten)->kind ==
            Purchases::TransportError::Kind::cancelled);

    const std::size_t asked = shop.server.requests().size();
    const auto never = Purchases::checkoutStatus("co_1", task);
    QVERIFY(testing::finishes(never));
    QVERIFY(testing::failureOf<Purchases::TransportError>(never)->kind == Purchases::TransportError::Kind::cancelled);
    QCOMPARE(shop.server.requests().size(), asked);
}

RIRAZOVAR_QT_TEST(PurchasesTest)

}  // namespace rirazovar

#include "purchases_test.moc"
