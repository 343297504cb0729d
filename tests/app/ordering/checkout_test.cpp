#include <QLabel>
#include <QPromise>
#include <QRegularExpression>
#include <QTest>
#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/base/print_order_sheet.h"
#include "app/base/task_cancellation.h"
#include "app/ordering/checkout_consent_model.h"
#include "app/ordering/print_order_panel.h"
#include "app/session/print_orders.h"
#include "engine/core/json_members.h"
#include "tests/app/ordering/checkout_fixture.h"
#include "tests/app/ordering/order_status_shop.h"
#include "tests/app/ordering/panel_window.h"
#include "tests/app/ordering/web_fixture.h"
#include "tests/app/session/print_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/file_size_limit.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

using Answer = testing::LoopbackServer::Answer;
using Stage = PrintOrderSheet::Stage;

const Stage starting = Stage::preparing(u"Starting the checkout…"_s);

JSON::Array records(const testing::CheckoutFixture& fixture)
{
    return readPrintOrders(fixture.project.store().data(), PrintOrderSequence::fileOrder);
}

std::string key(const testing::LoopbackServer::Request& request) { return request.header("Idempotency-Key").value_or(""); }

// The lines the program writes to the log while the value lives, from any thread; but for the offscreen
// platform's notice that it sizes no window by its hints, which it gives for every window shown.
class LogLines {
public:
    LogLines() { previous_ = qInstallMessageHandler(&LogLines::take); }
    ~LogLines()
    {
        qInstallMessageHandler(previous_);
        const std::lock_guard guard(mutex());
        lines().clear();
    }
    LogLines(const LogLines&) = delete;
    LogLines& operator=(const LogLines&) = delete;

    [[nodiscard]] QString text() const
    {
        const std::lock_guard guard(mutex());
        return lines().join(u'\n');
    }

private:
    static void take(QtMsgType, const QMessageLogContext&, const QString& line)
    {
        if (line == u"This plugin does not support propagateSizeHints()")
            return;
        const std::lock_guard guard(mutex());
        lines() << line;
    }
    static std::mutex& mutex()
    {
        static std::mutex lock;
        return lock;
    }
    static QStringList& lines()
    {
        static QStringList taken;
        return taken;
    }

    QtMessageHandler previous_ = nullptr;
};

}  // namespace

class CheckoutTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }

    void leadsACompleteOrderToThePaymentPage();
    void startsOneCheckoutPerPress();
    void sendsANewKeyAfterAFailure();
    void asksForTheTermsAgainWhenTheyChanged();
    void opensNothingWithoutACheckoutID();
    void takesThePaidPathWithoutAPaymentPage();
    void opensNoPageElsewhereThanOnHTTPS();
    void opensNoPageWhenTheOrderCannotBeSaved();
    void doesNothingWhileTheOrderIsIncomplete();
    void theOrderGetsThePrintOfThePosterAsItIsNow();
    void tellsEveryShopFailureInTheInterfaceLanguage();
};

void CheckoutTest::leadsACompleteOrderToThePaymentPage()
{
    // A project with its print made, whose partner file the session exports (small) and uploads.
    testing::PrintWorld world;
    world.withoutWorker();
    testing::CheckoutFixture fixture;
    fixture.project.setCurrentMember("print", "/output/r0/print-a2.png");
    fixture.session->reload();
    const testing::FakePartnerExport partner;
    fixture.session->exportPartner = partner.call();
    testing::OrderStatusShop paid(fixture.shop.server);
    const std::string page = fixture.shop.server.origin() + "/pay/co_9";
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_9"}, {"url", page}, {"total_cents", 9400},
                                          {"pdf_profile", "framer"}}));
    fixture.frame = u"black"_s;
    PrintOrderPanel& panel = fixture.ready(Package::framed);
    panel.setCopies(2);
    QVERIFY(QTest::qWaitFor([&] { return panel.quote().has_value(); }));
    panel.setNote(u" For Mum "_s);
    panel.setInstructions(u"Ring twice"_s);
    panel.setMessage(u"An earlier failure."_s);
    QCOMPARE(panel.disabledReason(), std::optional<QString>());

    const QFuture<void> started = panel.startCheckout();
    // At once: the message cleared, the address remembered, the stage set.
    QCOMPARE(panel.message(), std::optional<QString>());
    QCOMPARE(panel.stage(), std::optional<Stage>(starting));
    QCOMPARE(PrintOrderSheet::Address::saved(), testing::dutchAddress());
    QVERIFY(testing::finishes(started));

    // One request with the order and a fresh upper-case key.
    const auto sent = fixture.checkouts();
    QCOMPARE(sent.size(), std::size_t(1));
    QVERIFY(QRegularExpression(u"^[0-9A-F]{8}-[0-9A-F]{4}-4[0-9A-F]{3}-[89AB][0-9A-F]{3}-[0-9A-F]{12}$"_s)
                .match(QString::fromStdString(key(sent[0])))
                .hasMatch());
    const JSON body = sent[0].json();
    QCOMPARE(stringMember(body, "locale"), std::optional<std::string>("en"));
    const JSON print = *body["print"];
    QCOMPARE(stringMember(print, "quote_id"), std::optional<std::string>("q-nl"));
    QCOMPARE(integerMember(print, "quantity"), std::optional<std::int64_t>(2));
    QCOMPARE(stringMember(print, "note"), std::optional<std::string>("For Mum"));
    QCOMPARE(stringMember(print, "delivery_instructions"), std::optional<std::string>("Ring twice"));
    QCOMPARE(stringMember(*print["shipping_address"], "country"), std::optional<std::string>("NL"));
    QVERIFY(body["terms_accepted"] == JSON(true) && body["approved"] == JSON(true));
    QVERIFY(!body.find("gift_code") && !body.find("email"));

    // The payment page is due, and the order is on disk.
    QCOMPARE(panel.stage(), std::optional<Stage>(Stage::paying()));
    QCOMPARE(panel.checkout(), std::optional<PrintOrderPanel::Checkout>(
                                   PrintOrderPanel::Checkout{u"co_9"_s, QUrl(QString::fromStdString(page))}));
    const JSON::Array orders = records(fixture);
    QCOMPARE(orders.size(), std::size_t(1));
    const JSON& order = orders[0];
    // The fourteen members of a new record and the days of its delivery; nothing of the poster, whose
    // current print the order gets.
    QCOMPARE(order.asObject()->size(), std::size_t(15));
    QVERIFY(order.find("delivery") != nullptr && order.find("delivery")->kind() == JSON::Kind::object);
    QVERIFY(order.find("layout") == nullptr);
    QCOMPARE(stringMember(order, "checkout_id"), std::optional<std::string>("co_9"));
    QCOMPARE(stringMember(order, "paper"), std::optional<std::string>("50x70"));
    QCOMPARE(stringMember(order, "frame"), std::optional<std::string>("black"));
    QCOMPARE(integerMember(order, "price_cents"), std::optional<std::int64_t>(9400));
    QCOMPARE(stringMember(order, "pdf_profile"), std::optional<std::string>("framer"));
    QCOMPARE(stringMember(order, "status"), std::optional<std::string>("open"));
    QCOMPARE(stringMember(order, "note"), std::optional<std::string>("For Mum"));
    QCOMPARE(stringMember(order, "address"), std::optional<std::string>("Anna Jansen, Dam 1, 1012 JS Amsterdam, Netherlands"));
    QVERIFY(stringMember(order, "arrival").value_or("").starts_with("Arrives "));

    // The buyer pays: the shop says "open" once, then "paid"; the print file goes to its storage, the
    // record says so, and the order ends in the completion.
    paid.answer("co_9", JSON::object({{"checkout_id", "co_9"}, {"status", "open"}}));
    paid.onStatus = [&paid](const std::string& checkout) {
        paid.answer(checkout, JSON::object({{"checkout_id", checkout}, {"status", "paid"}, {"order_number", "R-9"}}));
    };
    paid.storage("co_9");
    panel.setPaymentPolling(10ms, PrintOrderPanel::paymentPollRounds);
    QVERIFY(testing::finishes(panel.pollPayment(std::make_shared<TaskCancellation>())));
    QCOMPARE(paid.asked().mid(0, 2), QStringList({u"co_9"_s, u"co_9"_s}));
    const auto uploads = paid.uploads("co_9");
    QCOMPARE(uploads.size(), std::size_t(1));
    QVERIFY2(uploads[0].body.find("%PDF-1.4 framer") != std::string::npos, uploads[0].body.c_str());
    const JSON::Array after = records(fixture);
    QCOMPARE(after.size(), std::size_t(1));
    QCOMPARE(stringMember(after[0], "status"), std::optional<std::string>("paid"));
    QVERIFY(after[0]["file_sent"] == JSON(true));
    QCOMPARE(panel.stage(), std::nullopt);
    QCOMPARE(panel.message(), std::nullopt);
    StudioSession& session = *fixture.session;
    QCOMPARE(session.step(), JourneyStep::order);
    QVERIFY(session.completion());
    QCOMPARE(session.completion()->paper, u"50x70"_s);
    QCOMPARE(session.completion()->frame, u"black"_s);
    QCOMPARE(session.completion()->order, std::optional<QString>(u"R-9"_s));
    QCOMPARE(session.completion()->address, std::optional<QString>(u"Anna Jansen, Dam 1, 1012 JS Amsterdam, Netherlands"_s));
}

void CheckoutTest::startsOneCheckoutPerPress()
{
    testing::CheckoutFixture fixture;
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_1"}, {"url", "https://pay.example/co_1"}}));
    PrintOrderPanel& panel = fixture.ready();
    QCOMPARE(panel.disabledReason(), std::optional<QString>());
    // Two quick presses: the second finds the checkout starting.
    const QFuture<void> first = panel.startCheckout();
    const QFuture<void> second = panel.startCheckout();
    QVERIFY(second.isFinished());
    QVERIFY(testing::finishes(first));
    QCOMPARE(fixture.checkouts().size(), std::size_t(1));
    // And a press while paying starts nothing either.
    QVERIFY(testing::finishes(panel.startCheckout()));
    QTest::qWait(100);
    QCOMPARE(fixture.checkouts().size(), std::size_t(1));
    QCOMPARE(records(fixture).size(), std::size_t(1));
}

void CheckoutTest::sendsANewKeyAfterAFailure()
{
    testing::CheckoutFixture fixture;
    fixture.answerCheckouts(JSON::object({{"error", "busy"}, {"message", "The shop is busy. Try again."}}), 503);
    PrintOrderPanel& panel = fixture.ready();
    for (int press = 0; press < 2; ++press) {
        QVERIFY(testing::finishes(panel.startCheckout()));
        // The form is editable again, with the shop's words; nothing recorded.
        QCOMPARE(panel.stage(), std::optional<Stage>());
        QCOMPARE(panel.message(), std::optional<QString>(u"The shop is busy. Try again."_s));
        QVERIFY(!panel.checkout());
    }
    const auto sent = fixture.checkouts();
    QCOMPARE(sent.size(), std::size_t(2));
    QVERIFY(!key(sent[0]).empty() && key(sent[0]) != key(sent[1]));
    QVERIFY(records(fixture).empty());

    // No answer at all: the user's words for a lost connection.
    fixture.shop.server.answer("POST", "/shop/checkout", Answer{200, "{}", "application/json", {}, true});
    QVERIFY(testing::finishes(panel.startCheckout()));
    QCOMPARE(panel.stage(), std::optional<Stage>());
    QCOMPARE(panel.message(), std::optional<QString>(u"No internet connection. Connect and try again."_s));
}

void CheckoutTest::asksForTheTermsAgainWhenTheyChanged()
{
    for (const char* code : {"terms_changed", "terms_required"}) {
        testing::CheckoutFixture fixture;
        fixture.answerCheckouts(JSON::object({{"error", code}, {"message", "Accept the new terms."}}), 409);
        PrintOrderPanel& panel = fixture.ready();
        const std::size_t loads = fixture.shop.server.requests("/shop/contracts/current").size();
        QVERIFY(testing::finishes(panel.startCheckout()));
        // The approval withdrawn, the terms loaded again and not yet accepted, then the message.
        QCOMPARE(panel.stage(), std::optional<Stage>());
        QVERIFY(!panel.approved());
        QCOMPARE(fixture.shop.server.requests("/shop/contracts/current").size(), loads + 1);
        QVERIFY(panel.contract().consent().document() && !panel.contract().consent().accepted());
        QCOMPARE(panel.message(), std::optional<QString>(u"The terms have changed. Please review and accept them again."_s));
        QCOMPARE(panel.disabledReason(), std::optional<QString>(u"Accept the terms of sale to continue."_s));
        panel.contract().setAccepted(true);
        QCOMPARE(panel.disabledReason(), std::optional<QString>(u"Tick that you’ve checked your artwork."_s));
        QVERIFY(records(fixture).empty());
    }
}

void CheckoutTest::opensNothingWithoutACheckoutID()
{
    testing::CheckoutFixture fixture;
    PrintOrderPanel& panel = fixture.ready();
    for (const JSON& answer : {JSON::object({{"url", "https://pay.example/x"}}),
                               JSON::object({{"checkout_id", 12}, {"url", "https://pay.example/x"}})}) {
        fixture.answerCheckouts(answer);
        QVERIFY(testing::finishes(panel.startCheckout()));
        QCOMPARE(panel.stage(), std::optional<Stage>());
        QCOMPARE(panel.message(), std::optional<QString>(u"The checkout could not be opened."_s));
        QVERIFY(!panel.checkout());
        QVERIFY(records(fixture).empty());
    }
}

void CheckoutTest::takesThePaidPathWithoutAPaymentPage()
{
    // No page, or no usable one: the order is recorded and goes straight on, whatever status the shop
    // gives, without asking for one.
    const struct {
        const char* name;
        JSON answer;
    } cases[] = {
        {"no url, paid", JSON::object({{"checkout_id", "co_1"}, {"status", "paid"}})},
        {"not a url, open", JSON::object({{"checkout_id", "co_2"}, {"url", "pay here"}, {"status", "open"}})},
        {"a url of another kind", JSON::object({{"checkout_id", "co_3"}, {"url", 7}, {"status", "paid"}})},
    };
    for (const auto& c : cases) {
        testing::CheckoutFixture fixture;
        fixture.answerCheckouts(c.answer);
        PrintOrderPanel& panel = fixture.ready();
        // The hand-off is held open, to see that the checkout waits for it.
        std::vector<std::pair<std::string, std::string>> handedOver;
        QPromise<void> handOff;
        panel.setPrintFileHandOff([&](const std::string& checkout, const std::string& profile, auto) {
            handedOver.emplace_back(checkout, profile);
            handOff.start();
            return handOff.future();
        });
        panel.setGiftCode(u"FULL-GIFT"_s);
        panel.setEmail(u"anna@example.org"_s);
        const QFuture<void> started = panel.startCheckout();
        const std::string id = stringMember(c.answer, "checkout_id").value_or("");
        // The print file is handed over at once, with the record's profile, and without asking the shop.
        QVERIFY(QTest::qWaitFor([&] { return !handedOver.empty(); }));
        QVERIFY2(!started.isFinished(), c.name);
        QCOMPARE(handedOver.size(), std::size_t(1));
        QCOMPARE(handedOver[0].first, id);
        QCOMPARE(handedOver[0].second, std::string("prodigi"));
        handOff.finish();
        QVERIFY(testing::finishes(started));
        QVERIFY2(fixture.session->completion(), c.name);
        QCOMPARE(panel.checkout(), std::optional<PrintOrderPanel::Checkout>(
                                       PrintOrderPanel::Checkout{QString::fromStdString(id), std::nullopt}));
        QVERIFY2(panel.stage() != std::optional<Stage>(Stage::paying()), c.name);
        QCOMPARE(panel.message(), std::optional<QString>());
        QCOMPARE(records(fixture).size(), std::size_t(1));
        QCOMPARE(stringMember(records(fixture)[0], "checkout_id"), std::optional<std::string>(id));
        QVERIFY2(fixture.shop.server.requests("/shop/licence").empty(), c.name);
        // The gift code and the e-mail went to the shop, and nowhere else.
        const JSON body = fixture.checkouts().at(0).json();
        QCOMPARE(stringMember(body, "gift_code"), std::optional<std::string>("FULL-GIFT"));
        QVERIFY(records(fixture)[0].find("gift_code") == nullptr && records(fixture)[0].find("email") == nullptr);
    }
}

void CheckoutTest::opensNoPageElsewhereThanOnHTTPS()
{
    testing::CheckoutFixture fixture;
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_4"}, {"url", "http://pay.example/co_4"}}));
    PrintOrderPanel& panel = fixture.ready();
    QVERIFY(testing::finishes(panel.startCheckout()));
    QCOMPARE(panel.stage(), std::optional<Stage>());
    QCOMPARE(panel.message(), std::optional<QString>(u"The checkout could not be opened."_s));
    // The order stays recorded: the session follows it.
    QCOMPARE(records(fixture).size(), std::size_t(1));
}

void CheckoutTest::opensNoPageWhenTheOrderCannotBeSaved()
{
    // A data folder that takes no write (made so by a file size limit, which holds for root too).
    const QString unsaved = u"The order could not be saved in the project folder. Check that the folder can be "
                            u"written, then try again."_s;
    testing::CheckoutFixture fixture;
    PrintOrderPanel& panel = fixture.ready();
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_5"}, {"url", "https://pay.example/co_5"}}));
    {
        const testing::FileSizeLimit limit(8);
        QVERIFY(testing::finishes(panel.startCheckout()));
    }
    QCOMPARE(panel.stage(), std::optional<Stage>());
    QCOMPARE(panel.message(), std::optional<QString>(unsaved));
    QVERIFY(records(fixture).empty());

    // Without a page the paid path still runs, with the message shown.
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_6"}}));
    {
        const testing::FileSizeLimit limit(8);
        QVERIFY(testing::finishes(panel.startCheckout()));
    }
    QCOMPARE(panel.message(), std::optional<QString>(unsaved));
    QCOMPARE(panel.checkout()->id, u"co_6"_s);
    QVERIFY(records(fixture).empty());
}

void CheckoutTest::doesNothingWhileTheOrderIsIncomplete()
{
    testing::CheckoutFixture fixture;
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_7"}, {"url", "https://pay.example/co_7"}}));
    PrintOrderPanel& panel = fixture.ready();
    panel.setApproved(false);
    panel.setMessage(u"Kept."_s);
    const PrintOrderSheet::Address remembered = PrintOrderSheet::Address::saved();
    QVERIFY(testing::finishes(panel.startCheckout()));
    QCOMPARE(panel.stage(), std::optional<Stage>());
    QCOMPARE(panel.message(), std::optional<QString>(u"Kept."_s));
    QCOMPARE(PrintOrderSheet::Address::saved(), remembered);
    QTest::qWait(50);
    QVERIFY(fixture.checkouts().empty());
}

void CheckoutTest::theOrderGetsThePrintOfThePosterAsItIsNow()
{
    // The print made of a light-blue poster, the order started, and the background made white while the
    // payment page is open: the paid order gets the print of the poster as it is when its file goes,
    // the white one, made for it once the payment came; the poster on screen stays white and names it.
    testing::PrintWorld world;
    testing::CheckoutFixture fixture;
    fixture.session = std::make_unique<StudioSession>(fixture.project.root());  // the engine's own actions
    StudioSession& session = *fixture.session;
    QVERIFY(testing::waitUntilIdle(session));
    const testing::FakePartnerExport partner;
    session.exportPartner = partner.call();
    const auto background = [&session] { return stringMember(session.layout(), "background").value_or("none"); };
    session.run(u"render"_s, JSON::object({{"background", "#9FC5E8"}}));
    QVERIFY(testing::waitUntilIdle(session) && !session.job().error);
    session.prepareFullResolutionPrint();
    QVERIFY(testing::printJobReaches(session, "complete"));
    QCOMPARE(background(), std::string("#9fc5e8"));

    testing::OrderStatusShop paid(fixture.shop.server);
    fixture.answerCheckouts(JSON::object({{"checkout_id", "co_9"}, {"url", fixture.shop.server.origin() + "/pay/co_9"},
                                          {"pdf_profile", "framer"}}));
    PrintOrderPanel& panel = fixture.ready();
    QVERIFY(testing::finishes(panel.startCheckout()));
    QCOMPARE(panel.stage(), std::optional<Stage>(Stage::paying()));

    session.run(u"render"_s, JSON::object({{"background", "#FFFFFF"}}));
    QVERIFY(testing::waitUntilIdle(session) && !session.job().error);
    QCOMPARE(background(), std::string("#ffffff"));

    paid.answer("co_9", JSON::object({{"checkout_id", "co_9"},
                                      {"status", "paid"},
                                      {"order_number", "R-9"},
                                      {"order", JSON::object({{"status", "awaiting_pdf"}})}}));
    paid.storage("co_9");
    panel.setPaymentPolling(10ms, PrintOrderPanel::paymentPollRounds);
    QVERIFY(testing::finishes(panel.pollPayment(std::make_shared<TaskCancellation>())));
    QVERIFY(QTest::qWaitFor([&] { return records(fixture)[0]["file_sent"] == JSON(true); }, 20000));
    const auto uploads = paid.uploads("co_9");
    QCOMPARE(uploads.size(), std::size_t(1));
    QVERIFY2(uploads[0].body.find("#ffffff") != std::string::npos, uploads[0].body.c_str());
    QCOMPARE(world.renders(), 2);
    QCOMPARE(background(), std::string("#ffffff"));
    QVERIFY(session.localURL(memberOrNull(session.layout(), "print")));
    QVERIFY(!session.printJobOutOfDate());
}

void CheckoutTest::tellsEveryShopFailureInTheInterfaceLanguage()
{
    // Pay, in the German window, against a shop that fails in each way it can: the panel says so in a
    // German sentence, never in the network library's words, and nothing is logged.
    installInterfaceLanguage("de");
    const LogLines log;
    testing::CheckoutFixture fixture;
    PrintOrderPanel& panel = fixture.ready();
    testing::PanelWindow window(panel);
    QVERIFY(window.show());
    // On screen the terms load afresh: accepted again, as the buyer would.
    QVERIFY(testing::CheckoutFixture::loaded(panel) && QTest::qWaitFor([&] { return !panel.contract().loading(); }));
    panel.contract().setAccepted(true);
    panel.setApproved(true);
    const Purchases::Configuration loopback = Purchases::configuration();
    // A silent shop's answer waits until the case is over.
    auto released = std::make_shared<std::atomic<bool>>(true);
    const struct {
        const char* name;
        std::function<void()> fail;
        const char* sentence;
        const char* libraryText;  // a piece of the library's own text, when it has one
    } cases[] = {
        {"refused",
         [] {
             Purchases::configuration().apiBase =
                 QString::fromStdString("https://127.0.0.1:" + std::to_string(testing::closedPort()) + "/shop/");
         },
         "The server can’t be reached right now. Try again in a moment.", "127.0.0.1"},
        {"no name", [] { Purchases::configuration().apiBase = u"https://shop.rirazovar.invalid/"_s; },
         "No internet connection. Connect and try again.", "shop.rirazovar.invalid"},
        {"TLS", [] { Purchases::configuration().certificateAuthorities = std::nullopt; },
         "A secure connection to the server can’t be made. Check this computer’s date and time, then try again.",
         nullptr},
        {"time-out",
         [&] {
             Purchases::configuration().requestTimeout = std::chrono::milliseconds(300);
             released->store(false);
             fixture.shop.server.route("POST", "/shop/checkout", [released](const testing::LoopbackServer::Request&) {
                 const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
                 while (!released->load() && std::chrono::steady_clock::now() < end)
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 return Answer::json(JSON::object());
             });
         },
         "The server took too long to answer. Try again in a moment.", nullptr},
        {"cut off",
         [&] { fixture.shop.server.answer("POST", "/shop/checkout", Answer{200, "{\"checkout_id\"", "application/json", {}, true}); },
         "No internet connection. Connect and try again.", nullptr},
        {"too large",
         [&] {
             fixture.shop.server.answer("POST", "/shop/checkout",
                                        Answer{200, "[" + std::string(5 << 20, ' ') + "]", "application/json", {}});
         },
         "Something went wrong.", nullptr},
        {"unreadable",
         [&] { fixture.shop.server.answer("POST", "/shop/checkout", Answer{200, "<html>Shop</html>", "text/html", {}}); },
         "Something went wrong.", nullptr},
    };
    for (const auto& c : cases) {
        Purchases::configuration() = loopback;
        QCOMPARE(panel.disabledReason(), std::optional<QString>());
        c.fail();
        QVERIFY2(testing::finishes(panel.startCheckout()), c.name);
        released->store(true);
        const QString shown = window.view->message().text();
        QVERIFY2(window.view->message().isVisibleTo(&window.window), c.name);
        QCOMPARE(shown, ui::localized(c.sentence));
        QVERIFY2(shown != QString::fromUtf8(c.sentence), c.name);  // German, not English
        if (c.libraryText != nullptr)
            QVERIFY2(!shown.contains(QString::fromLatin1(c.libraryText)), c.name);
        QVERIFY2(log.text().isEmpty(), qPrintable(log.text()));
        QVERIFY(records(fixture).empty());
        if (std::string_view(c.name) == "refused")
            window.picture(u"order-panel-shop-refused-de"_s);
    }
    Purchases::configuration() = loopback;
}

RIRAZOVAR_QT_TEST(CheckoutTest)

}  // namespace rirazovar

#include "checkout_test.moc"
