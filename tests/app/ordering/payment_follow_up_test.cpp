// The order panel after its checkout, against the loopback shop: the watch on the payment, the print
// file's hand-off (its outcomes scripted) and the end of the order in the session's completion.
#include <QPromise>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <deque>
#include <mutex>

#include "app/base/interface_language.h"
#include "app/base/task_cancellation.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/purchases.h"
#include "app/session/print_orders.h"
#include "engine/core/json_members.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/support/app/icu_defaults.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/file_size_limit.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Stage = PrintOrderSheet::Stage;

namespace {

using Answer = testing::LoopbackServer::Answer;
using Request = testing::LoopbackServer::Request;

constexpr const char* checkoutID = "co_1";

// The shop's order-status answers, one per question in order; the last one stays once they run out.
class StatusScript {
public:
    explicit StatusScript(testing::LoopbackServer& server) : server_(server)
    {
        server.route("GET", "/shop/licence", [this](const Request&) {
            const std::lock_guard guard(mutex_);
            if (answers_.empty())
                return Answer::json(JSON::object({{"error", "unknown"}}), 404);
            Answer answer = answers_.front();
            if (answers_.size() > 1)
                answers_.pop_front();
            return answer;
        });
    }
    // Each answer's text, with status 200.
    void answer(std::initializer_list<const char*> texts)
    {
        const std::lock_guard guard(mutex_);
        answers_.clear();
        for (const char* text : texts)
            answers_.push_back(Answer{200, text, "application/json", {}});
    }
    void refuse(int status)
    {
        const std::lock_guard guard(mutex_);
        answers_ = {Answer::json(JSON::object({{"error", "unknown"}, {"message", "Unknown checkout."}}), status)};
    }
    [[nodiscard]] int asked() const { return static_cast<int>(server_.requests("/shop/licence").size()); }
    [[nodiscard]] QStringList checkouts() const
    {
        QStringList list;
        for (const auto& request : server_.requests("/shop/licence"))
            list << QString::fromStdString(request.queryItem("checkout").value_or("?"));
        return list;
    }

private:
    testing::LoopbackServer& server_;
    std::mutex mutex_;
    std::deque<Answer> answers_;
};

// An order-status answer; a paid one names the order's number, as the shop's do.
std::string status(const std::string& value)
{
    JSON answer = JSON::object({{"checkout_id", checkoutID}, {"status", value}});
    if (value == "paid")
        answer.set("order_number", "R-1001");
    return answer.pythonCanonicalText();
}

// The hand-offs the panel asked for, and what each gives: the next outcome, or one the test finishes.
class HandOffScript {
public:
    struct Call {
        std::string checkout;
        std::string profile;
        std::function<void(const QString&)> progress;
    };
    enum class Outcome { sent, stillPreparing, refused, held };

    std::deque<Outcome> outcomes;
    std::vector<Call> calls;
    std::shared_ptr<QPromise<void>> held;

    [[nodiscard]] PrintOrderPanel::PrintFileHandOff handOff()
    {
        return [this](const std::string& checkout, const std::string& profile, std::function<void(const QString&)> progress) {
            calls.push_back({checkout, profile, progress});
            const Outcome outcome = outcomes.empty() ? Outcome::sent : outcomes.front();
            if (!outcomes.empty())
                outcomes.pop_front();
            auto promise = std::make_shared<QPromise<void>>();
            promise->start();
            QFuture<void> future = promise->future();
            switch (outcome) {
            case Outcome::sent: break;
            case Outcome::stillPreparing:
                promise->setException(std::make_exception_ptr(StudioSession::PrintStillPreparing()));
                break;
            case Outcome::refused:
                promise->setException(std::make_exception_ptr(
                    Purchases::APIError(0, "upload", "The storage did not take the print file.")));
                break;
            case Outcome::held:
                if (progress)
                    progress(u"Sending the print file to our print partner…"_s);
                held = promise;
                return future;
            }
            promise->finish();
            return future;
        };
    }
    [[nodiscard]] QStringList profiles() const
    {
        QStringList list;
        for (const Call& call : calls)
            list << QString::fromStdString(call.profile);
        return list;
    }
};

// A panel with a started checkout, its order records written, polling briskly.
struct PaidOrder {
    testing::OrderPanelFixture fixture;
    StatusScript shop{fixture.shop.server};
    HandOffScript handOff;
    PrintOrderPanel* panel;

    explicit PaidOrder(const std::string& records = R"([{"checkout_id": "co_1", "pdf_profile": "prodigi",
                                                         "order_number": "R-1001", "address": "Keizersgracht 1, Amsterdam"}])",
                       Package package = Package::framed)
    {
        if (!records.empty())
            testing::writeFile(data() / "print-orders.json", records);
        panel = &fixture.make(package);
        panel->setPrintFileHandOff(handOff.handOff());
        panel->setPaymentPolling(10ms, PrintOrderPanel::paymentPollRounds);
        panel->setCheckout(PrintOrderPanel::Checkout{QString::fromLatin1(checkoutID), QUrl(u"https://checkout.stripe.com/c/pay/co_1"_s)});
        panel->setStage(Stage::paying());
    }
    [[nodiscard]] std::filesystem::path data() const { return fixture.project.store().data(); }
    [[nodiscard]] std::optional<JSON> record() const
    {
        for (const JSON& order : readPrintOrders(data(), PrintOrderSequence::fileOrder))
            if (stringMember(order, "checkout_id") == checkoutID)
                return order;
        return std::nullopt;
    }
    // Runs the watch to its end.
    [[nodiscard]] bool watch(const std::shared_ptr<TaskCancellation>& cancellation = std::make_shared<TaskCancellation>())
    {
        return testing::finishes(panel->pollPayment(cancellation));
    }
};

}  // namespace

class PaymentFollowUpTest : public QObject {
    Q_OBJECT
private slots:
    void init() { installInterfaceLanguage("en"); }

    void followsThePaymentToTheCompletion();
    void keepsAskingUntilAnOutcomeItKnows();
    void takesOnlyAnswersAboutItsCheckout();
    void endsWithAMessageWhenExpiredOrRefunded();
    void endsSilentlyAfterTheLastRound();
    void stopsAskingOnceThePageHasGone();
    void showsARecordThatCannotBeWrittenAndGoesOn();
    void asksNothingWithoutACheckout();
    void choosesTheProfileOfTheNewestRecordTheOfferOrGelato();
    void finishesOnceTheFileIsSentOrStillBeingMade();
    void warnsWhenTheFileCannotBeSentAndTriesAgain();
    void closesTheWarningIntoTheCompletion();
    void theHandOffOutlivesThePage();
    void finishesWithTheNewestRecordOfTheCheckout();
    void tellsTheCurrentCheckoutsRecord();
};

void PaymentFollowUpTest::followsThePaymentToTheCompletion()
{
    PaidOrder order;
    order.shop.answer({status("open").c_str(), status("open").c_str(), status("paid").c_str()});
    QSignalSpy stages(order.panel, &PrintOrderPanel::stageChanged);

    QVERIFY(order.watch());
    QCOMPARE(order.shop.asked(), 3);
    QCOMPARE(order.shop.checkouts(), QStringList({u"co_1"_s, u"co_1"_s, u"co_1"_s}));
    // Every answer reached the record; the last said it was paid.
    QCOMPARE(stringMember(*order.record(), "status"), std::optional<std::string>("paid"));
    // The file went with the record's profile, while the stage said so; then the order finished.
    QCOMPARE(order.handOff.profiles(), QStringList{u"prodigi"_s});
    QCOMPARE(stages.count(), 2);
    QCOMPARE(order.panel->stage(), std::nullopt);
    StudioSession& session = *order.fixture.session;
    QCOMPARE(session.step(), JourneyStep::order);
    QVERIFY(session.completion());
    QCOMPARE(session.completion()->paper, u"50x70"_s);
    QCOMPARE(session.completion()->frame, u"oak"_s);
    QCOMPARE(session.completion()->order, std::optional<QString>(u"R-1001"_s));
    QCOMPARE(session.completion()->address, std::optional<QString>(u"Keizersgracht 1, Amsterdam"_s));
    // No quote, no chosen offer: no delivery window.
    QCOMPARE(session.completion()->delivery, std::nullopt);
    QCOMPARE(order.panel->message(), std::nullopt);
}

void PaymentFollowUpTest::keepsAskingUntilAnOutcomeItKnows()
{
    // A status in capitals, a number, none at all and an unknown word are "not yet": each is merged.
    PaidOrder order;
    order.shop.answer({status("Paid").c_str(), R"({"checkout_id": "co_1", "status": 1})", R"({"checkout_id": "co_1"})",
                       status("open").c_str(), status("expired").c_str()});
    QVERIFY(order.watch());
    QCOMPARE(order.shop.asked(), 5);
    QVERIFY(order.handOff.calls.empty());
    QCOMPARE(stringMember(*order.record(), "status"), std::optional<std::string>("expired"));
}

void PaymentFollowUpTest::takesOnlyAnswersAboutItsCheckout()
{
    // Answers about no checkout, or about another order, reach no record and settle nothing: the watch
    // asks again until the shop speaks of its own checkout.
    const std::string records = R"([{"checkout_id": "co_2", "status": "open", "pdf_profile": "gelato"},
                                    {"checkout_id": "co_1", "status": "open", "pdf_profile": "prodigi"}])";
    PaidOrder order(records);
    order.shop.answer({R"({"status": "paid", "order_number": "R-0"})", R"({"checkout_id": null, "status": "expired"})",
                       R"({"checkout_id": "co_2", "status": "paid", "order_number": "R-2002"})", status("open").c_str(),
                       status("paid").c_str()});
    QVERIFY(order.watch());
    QCOMPARE(order.shop.asked(), 5);
    const JSON::Array onFile = readPrintOrders(order.data(), PrintOrderSequence::fileOrder);
    QCOMPARE(onFile.size(), std::size_t(2));
    QCOMPARE(onFile[0], JSON::parse(R"({"checkout_id": "co_2", "status": "open", "pdf_profile": "gelato"})"));
    QCOMPARE(stringMember(onFile[1], "status"), std::optional<std::string>("paid"));
    QCOMPARE(stringMember(onFile[1], "order_number"), std::optional<std::string>("R-1001"));
    // One hand-off, of this checkout, once it was paid; no message of another order's expiry.
    QCOMPARE(order.handOff.calls.size(), std::size_t(1));
    QCOMPARE(order.handOff.calls[0].checkout, std::string(checkoutID));
    QCOMPARE(order.panel->message(), std::nullopt);
}

void PaymentFollowUpTest::endsWithAMessageWhenExpiredOrRefunded()
{
    const struct {
        const char* status;
        const char* message;
    } cases[] = {
        {"expired", "The payment page expired. Start the order again."},
        {"refunded", "This payment was refunded."},
    };
    for (const auto& c : cases) {
        PaidOrder order;
        order.shop.answer({status("open").c_str(), status(c.status).c_str(), status("paid").c_str()});
        QVERIFY(order.watch());
        QCOMPARE(order.shop.asked(), 2);
        QCOMPARE(order.panel->message(), std::optional<QString>(QString::fromUtf8(c.message)));
        // The page stays, with the message on it; nothing is handed over.
        QCOMPARE(order.panel->stage(), std::optional<Stage>(Stage::paying()));
        QVERIFY(order.handOff.calls.empty());
        QVERIFY(!order.fixture.session->completion());
    }
}

void PaymentFollowUpTest::endsSilentlyAfterTheLastRound()
{
    // Open answers and refusals alike use up the rounds; neither is shown.
    for (const bool refused : {false, true}) {
        PaidOrder order;
        order.panel->setPaymentPolling(5ms, 7);
        if (refused)
            order.shop.refuse(404);
        else
            order.shop.answer({status("open").c_str()});
        QVERIFY(order.watch());
        QCOMPARE(order.shop.asked(), 7);
        QCOMPARE(order.panel->message(), std::nullopt);
        QCOMPARE(order.panel->stage(), std::optional<Stage>(Stage::paying()));
    }
}

void PaymentFollowUpTest::stopsAskingOnceThePageHasGone()
{
    PaidOrder order;
    order.panel->setPaymentPolling(20ms, PrintOrderPanel::paymentPollRounds);
    order.shop.answer({status("open").c_str()});
    const auto cancellation = std::make_shared<TaskCancellation>();
    const QFuture<void> watched = order.panel->pollPayment(cancellation);
    // The first question goes out at once, without a pause.
    QVERIFY(QTest::qWaitFor([&] { return order.shop.asked() >= 1; }, 5000));
    QVERIFY(QTest::qWaitFor([&] { return order.shop.asked() >= 3; }, 5000));
    cancellation->cancel();
    QVERIFY(testing::finishes(watched, 5000));
    const int asked = order.shop.asked();
    QTest::qWait(150);
    QCOMPARE(order.shop.asked(), asked);
}

void PaymentFollowUpTest::showsARecordThatCannotBeWrittenAndGoesOn()
{
    PaidOrder order;
    order.panel->setPaymentPolling(5ms, 3);
    order.shop.answer({status("open").c_str()});
    QFuture<void> watched;
    {
        // As on a full disk: no file can be written while the watch runs.
        const testing::FileSizeLimit full(0);
        watched = order.panel->pollPayment(std::make_shared<TaskCancellation>());
        QVERIFY(testing::finishes(watched));
    }
    QCOMPARE(order.shop.asked(), 3);
    QVERIFY(order.panel->message());
    QVERIFY2(order.panel->message()->startsWith(u"The print order could not be saved."_s), qPrintable(*order.panel->message()));
}

void PaymentFollowUpTest::asksNothingWithoutACheckout()
{
    PaidOrder order;
    order.panel->setCheckout(std::nullopt);
    QVERIFY(order.watch());
    QVERIFY(testing::finishes(order.panel->handOverPrintFile()));
    QCOMPARE(order.shop.asked(), 0);
    QVERIFY(order.handOff.calls.empty());
    QCOMPARE(order.panel->stage(), std::optional<Stage>(Stage::paying()));
}

void PaymentFollowUpTest::choosesTheProfileOfTheNewestRecordTheOfferOrGelato()
{
    const struct {
        const char* name;
        const char* records;
        const char* offerProfile;  // none: no quote
        const char* profile;
    } cases[] = {
        {"the later of two records", R"([{"checkout_id": "co_1", "pdf_profile": "gelato"}, {"checkout_id": "co_2", "pdf_profile": "x"},
                                        {"checkout_id": "co_1", "pdf_profile": "prodigi"}])", "theprintspace", "prodigi"},
        {"a record without a profile", R"([{"checkout_id": "co_1"}])", "theprintspace", "theprintspace"},
        {"a profile that is no text", R"([{"checkout_id": "co_1", "pdf_profile": 5}])", "theprintspace", "theprintspace"},
        {"records of other checkouts", R"([{"pdf_profile": "x"}, {"checkout_id": "co_2", "pdf_profile": "x"}])", "theprintspace", "theprintspace"},
        {"no record, no offer", "", nullptr, "gelato"},
        {"a damaged file", "[{", nullptr, "gelato"},
    };
    for (const auto& c : cases) {
        PaidOrder order(c.records);
        if (c.offerProfile != nullptr) {
            order.fixture.answerQuotes(testing::options({testing::offer("q1", 9900, JSON::object({{"pdf_profile", c.offerProfile}}))}));
            QVERIFY(order.fixture.quote());
        }
        QVERIFY(testing::finishes(order.panel->handOverPrintFile()));
        QCOMPARE(order.handOff.profiles(), QStringList{QString::fromUtf8(c.profile)});
        QVERIFY2(order.fixture.session->completion(), c.name);
    }
}

void PaymentFollowUpTest::finishesOnceTheFileIsSentOrStillBeingMade()
{
    for (const auto outcome : {HandOffScript::Outcome::sent, HandOffScript::Outcome::stillPreparing}) {
        PaidOrder order;
        order.handOff.outcomes = {outcome};
        QSignalSpy stages(order.panel, &PrintOrderPanel::stageChanged);
        QVERIFY(testing::finishes(order.panel->handOverPrintFile()));
        // Preparing, then the end: no warning.
        QCOMPARE(stages.count(), 2);
        QCOMPARE(order.panel->stage(), std::nullopt);
        QCOMPARE(order.handOff.calls.front().checkout, std::string(checkoutID));
        QCOMPARE(order.fixture.session->step(), JourneyStep::order);
        QCOMPARE(order.fixture.session->completion()->order, std::optional<QString>(u"R-1001"_s));
    }
}

void PaymentFollowUpTest::warnsWhenTheFileCannotBeSentAndTriesAgain()
{
    PaidOrder order;
    order.handOff.outcomes = {HandOffScript::Outcome::refused, HandOffScript::Outcome::sent};
    QVERIFY(testing::finishes(order.panel->handOverPrintFile()));
    // The service's words, as they came; the order stays paid and its record untouched.
    QCOMPARE(order.panel->stage(), std::optional<Stage>(Stage::unsent(u"The storage did not take the print file."_s)));
    QVERIFY(!order.fixture.session->completion());
    QCOMPARE(order.fixture.session->step(), JourneyStep::mosaic);

    // "Try again" repeats the whole hand-off, the profile chosen anew from the record as it is now.
    testing::writeFile(order.data() / "print-orders.json", R"([{"checkout_id": "co_1", "pdf_profile": "gelato"}])");
    QVERIFY(testing::finishes(order.panel->handOverPrintFile()));
    QCOMPARE(order.handOff.profiles(), QStringList({u"prodigi"_s, u"gelato"_s}));
    QCOMPARE(order.panel->stage(), std::nullopt);
    QVERIFY(order.fixture.session->completion());
}

void PaymentFollowUpTest::closesTheWarningIntoTheCompletion()
{
    PaidOrder order;
    order.handOff.outcomes = {HandOffScript::Outcome::refused};
    QVERIFY(testing::finishes(order.panel->handOverPrintFile()));
    QCOMPARE(order.panel->stage()->kind(), Stage::Kind::unsent);
    // "Close" finishes the order as if the file had gone: the session sends it later.
    order.panel->finishOrder();
    QCOMPARE(order.panel->stage(), std::nullopt);
    QCOMPARE(order.fixture.session->step(), JourneyStep::order);
    QCOMPARE(order.fixture.session->completion()->address, std::optional<QString>(u"Keizersgracht 1, Amsterdam"_s));
    QCOMPARE(order.handOff.calls.size(), std::size_t(1));
}

void PaymentFollowUpTest::theHandOffOutlivesThePage()
{
    PaidOrder order;
    order.handOff.outcomes = {HandOffScript::Outcome::held};
    order.shop.answer({status("paid").c_str()});
    // The page goes as the stage leaves paying, as the sheet's does: its watch is cancelled.
    const auto page = std::make_shared<TaskCancellation>();
    connect(order.panel, &PrintOrderPanel::stageChanged, page.get(), [&] {
        if (order.panel->stage() != std::optional<Stage>(Stage::paying()))
            page->cancel();
    });
    const QFuture<void> watched = order.panel->pollPayment(page);
    QVERIFY(QTest::qWaitFor([&] { return order.handOff.held != nullptr; }, 5000));
    QVERIFY(page->isCancelled());
    // The session's progress line shows while the file goes.
    QCOMPARE(order.panel->stage(), std::optional<Stage>(Stage::preparing(u"Sending the print file to our print partner…"_s)));
    QVERIFY(!order.fixture.session->completion());

    order.handOff.held->finish();
    QVERIFY(testing::finishes(watched));
    QVERIFY(QTest::qWaitFor([&] { return order.fixture.session->completion().has_value(); }, 5000));
    QCOMPARE(order.panel->stage(), std::nullopt);
    QCOMPARE(order.shop.asked(), 1);
}

void PaymentFollowUpTest::finishesWithTheNewestRecordOfTheCheckout()
{
    const testing::IcuDefaults english("en_GB");
    const struct {
        const char* name;
        const char* records;
        Package package;
        bool offer;
        Completion completion;
    } cases[] = {
        {"the later record wins", R"([{"checkout_id": "co_1", "order_number": "R-1", "address": "Old Street 1"},
                                     {"checkout_id": "co_1", "order_number": "R-2", "address": "New Street 2"},
                                     {"checkout_id": "co_2", "order_number": "R-3"}])",
         Package::framed, false, {u"50x70"_s, u"oak"_s, std::nullopt, u"R-2"_s, u"New Street 2"_s}},
        {"texts only", R"([{"checkout_id": "co_1", "order_number": 1001, "address": null}])", Package::printed, false,
         {u"50x70"_s, u"none"_s, std::nullopt, std::nullopt, std::nullopt}},
        {"no record, an offer", "", Package::printed, true, {u"50x70"_s, u"none"_s, u"window"_s, std::nullopt, std::nullopt}},
    };
    const JSON offer = testing::offer(
        "q1", 9900, JSON::object({{"delivery", JSON::object({{"earliest", "2026-05-12"}, {"latest", "2026-05-14"}})}}));
    for (auto c : cases) {
        PaidOrder order(c.records, c.package);
        if (c.offer) {
            // The chosen offer's delivery window, as the offers list words it.
            c.completion.delivery = PrintOrderPanel::deliveryWindow(offer);
            QVERIFY(c.completion.delivery && c.completion.delivery->contains(u"12"_s));
            order.fixture.answerQuotes(testing::options({offer}));
            QVERIFY(order.fixture.quote());
        }
        order.panel->setStage(Stage::unsent(u"Failed."_s));
        order.panel->finishOrder();
        QCOMPARE(order.panel->stage(), std::nullopt);
        QCOMPARE(order.fixture.session->completion(), std::optional<Completion>(c.completion));
        QCOMPARE(order.fixture.session->step(), JourneyStep::order);
        // The checkout and the message stay as they were.
        QVERIFY2(order.panel->checkout(), c.name);
    }
}

void PaymentFollowUpTest::tellsTheCurrentCheckoutsRecord()
{
    PaidOrder order;
    const struct {
        std::optional<QString> checkout;
        const char* record;
        bool current;
    } cases[] = {
        {u"co_1"_s, R"({"checkout_id": "co_1"})", true},
        {u"co_1"_s, R"({"checkout_id": "co_2"})", false},
        {u"co_1"_s, R"({"checkout_id": 1})", false},
        {u"co_1"_s, R"({})", false},
        {std::nullopt, R"({})", true},
        {std::nullopt, R"({"checkout_id": null})", true},
        {std::nullopt, R"({"checkout_id": "co_1"})", false},
    };
    for (const auto& c : cases) {
        order.panel->setCheckout(c.checkout ? std::optional<PrintOrderPanel::Checkout>({*c.checkout, std::nullopt}) : std::nullopt);
        QVERIFY2(order.panel->isCurrentCheckout(JSON::parse(c.record)) == c.current, c.record);
    }
}

RIRAZOVAR_QT_TEST(PaymentFollowUpTest)

}  // namespace rirazovar

#include "payment_follow_up_test.moc"
