// The session's print orders against the loopback shop, through the shop client the application
// registers at launch: following unsent orders, delivering the print file of a paid one once, and what
// a delivery leaves behind.
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <filesystem>
#include <optional>

#include "app/base/mac_notifications.h"
#include "app/ordering/print_order_panel.h"
#include "app/ordering/purchases.h"
#include "app/session/print_orders.h"
#include "app/session/studio_session.h"
#include "engine/core/json_members.h"
#include "engine/core/private_temporary.h"
#include "engine/print/composition_key.h"
#include "tests/app/ordering/order_panel_fixture.h"
#include "tests/app/ordering/order_status_shop.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/app/session/print_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/file_size_limit.h"

namespace rirazovar {

namespace fs = std::filesystem;
using Notice = StudioSession::Notice;

namespace {

JSON deliveryStatusAnswer(const std::string& checkout, const std::string& payment, const std::string& order)
{
    return JSON::object({{"checkout_id", checkout},
                         {"status", payment},
                         {"order_number", "R-" + checkout},
                         {"order", JSON::object({{"status", order}})}});
}

// The shop on its own loopback server, with the client configured to reach it.
struct ShopLoopback {
    testing::LoopbackShop loopback;
};
struct Shop : ShopLoopback, testing::OrderStatusShop {
    Shop() : OrderStatusShop(loopback.server) {}
};

// The upload copies left in the private temporary folder.
std::vector<std::string> uploadFolders()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(privateTemporaryFolder()))
        if (entry.path().filename().string().starts_with("rirazovar-"))
            names.push_back(entry.path().filename().string());
    return names;
}

std::optional<JSON> orderOnFile(const fs::path& data, const std::string& checkout)
{
    for (const JSON& order : readPrintOrders(data, PrintOrderSequence::fileOrder))
        if (stringMember(order, "checkout_id") == checkout)
            return order;
    return std::nullopt;
}

bool fileSent(const fs::path& data, const std::string& checkout)
{
    const auto order = orderOnFile(data, checkout);
    return order && order->find("file_sent") != nullptr && *order->find("file_sent") == JSON(true);
}

// The project with a print ready, its orders written, and a session on it that records notifications
// and exports a small partner file.
struct OrderedProject {
    testing::SessionProject project;
    std::unique_ptr<StudioSession> session;
    std::vector<MacNotifications::Notice> posted;
    testing::FakePartnerExport partner;

    explicit OrderedProject(const std::string& orders, bool printed = true)
    {
        if (printed)
            project.setCurrentMember("print", "/output/r0/print-a2.png");
        testing::writeFile(data() / "print-orders.json", orders);
        session = std::make_unique<StudioSession>(project.root(), testing::FakeActions().call());
        session->notify = [this](const MacNotifications::Notice& notice) { posted.push_back(notice); };
        session->exportPartner = partner.call();
    }
    [[nodiscard]] fs::path data() const { return project.store().data(); }
};

// The order panel's project with a print ready and one order, "co_1", paid and waiting for its file, as
// the shop says too; the session exports a small partner file, and no print worker runs.
struct PaidOrderPanel {
    struct WorkerlessWorld : testing::PrintWorld {
        WorkerlessWorld() { withoutWorker(); }
    };
    WorkerlessWorld world;
    testing::OrderPanelFixture fixture;
    testing::OrderStatusShop shop{fixture.shop.server};
    testing::FakePartnerExport partner;

    PaidOrderPanel()
    {
        fixture.project.setCurrentMember("print", "/output/r0/print-50x70.png");
        testing::writeFile(fixture.project.store().data() / "print-orders.json",
                           R"([{"checkout_id": "co_1", "pdf_profile": "gelato", "status": "paid"}])");
        session().reload();
        session().exportPartner = partner.call();
        shop.answer("co_1", deliveryStatusAnswer("co_1", "paid", "awaiting_pdf"));
    }
    [[nodiscard]] StudioSession& session() { return *fixture.session; }
    [[nodiscard]] bool fileSent() const { return rirazovar::fileSent(fixture.project.store().data(), "co_1"); }
};

}  // namespace

class StudioSessionDeliveryTest : public QObject {
    Q_OBJECT
private slots:
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup()
    {
        testing::settle();
        home_.reset();
    }

    void followsUnsentOrdersAndDeliversPaidOnesOnce();
    void leavesAPrintStillBeingMadeToItsCompletion();
    void sendsThePrintOfTheCurrentPoster();
    void aFailedUploadLeavesNothingBehind();
    void deliversOnceWhenAskedTogether();
    void keepsADeliveryWhoseRecordCannotBeWritten();
    void sendsTheNewPosterAfterAnUploadOfTheOldOneTimedOut();
    void thePrintedPosterBroughtBackKeepsItsPrintForAPaidOrder();
    void theOrderFlowFindingThePrintUnnamedSendsItOnceNamed();
    void everyCallerOfARefreshHearsTheEndOfTheRunThatServesIt();
    void aRefreshJoiningTheOrderFlowsDeliveryLeavesThePanelTheDeliverysOutcome();
    void theFileSentByTheRefreshsOwnAttemptEndsTheOrderAndIsNeverSentAgain();

private:
    std::unique_ptr<testing::TemporaryHome> home_;
};

void StudioSessionDeliveryTest::followsUnsentOrdersAndDeliversPaidOnesOnce()
{
    testing::PrintWorld world;
    world.withoutWorker();
    Shop shop;
    OrderedProject ordered(R"([
        {"checkout_id": "co_sent", "pdf_profile": "gelato", "status": "paid", "file_sent": true},
        {"checkout_id": "co_own", "status": "paid"},
        {"checkout_id": "co_open", "pdf_profile": "gelato", "status": "open", "paper": "A2"},
        {"checkout_id": "co_number", "pdf_profile": 5, "status": "paid"},
        {"checkout_id": "co_foreign", "pdf_profile": "gelato", "status": "open"},
        {"checkout_id": "co_paid", "pdf_profile": "prodigi", "status": "open", "paper": "A2"}
    ])");
    StudioSession& session = *ordered.session;
    shop.answer("co_open", deliveryStatusAnswer("co_open", "open", "none"));
    shop.answer("co_foreign", deliveryStatusAnswer("co_other", "paid", "awaiting_pdf"));
    shop.answer("co_paid", deliveryStatusAnswer("co_paid", "paid", "awaiting_pdf"));
    shop.storage("co_paid");
    shop.storage("co_other");
    // What the file said of the paid order when the shop was asked about it, and when the notification came.
    std::vector<bool> sentWhenAsked;
    shop.onStatus = [&sentWhenAsked, data = ordered.data()](const std::string& checkout) {
        if (checkout == "co_paid")
            sentWhenAsked.push_back(fileSent(data, "co_paid"));
    };
    std::vector<bool> sentWhenNotified;
    session.notify = [&](const MacNotifications::Notice& notice) {
        ordered.posted.push_back(notice);
        sentWhenNotified.push_back(fileSent(ordered.data(), "co_paid"));
    };
    QSignalSpy changed(&session, &StudioSession::printOrdersChanged);

    auto refresh = session.refreshPrintOrders();
    QVERIFY(testing::finishes(refresh));

    // Newest first, one at a time; the paid one is asked about again once its file is sent.
    QCOMPARE(shop.asked(), (QStringList{"co_paid", "co_paid", "co_foreign", "co_open"}));
    QCOMPARE(sentWhenAsked, (std::vector<bool>{false, true}));
    QCOMPARE(sentWhenNotified, (std::vector<bool>{true}));

    // The paid order's partner file went to the storage the shop named, once.
    const auto targets = shop.loopback.server.requests("/shop/upload-url");
    QCOMPARE(targets.size(), std::size_t(1));
    const fs::path pdf = ordered.project.store().output() / "r0" / "poster-prodigi.pdf";
    QVERIFY(targets[0].json() == JSON::object({{"checkout_id", "co_paid"},
                                               {"pdf_profile", "prodigi"},
                                               {"size_bytes", JSON(static_cast<std::int64_t>(fs::file_size(pdf)))}}));
    QCOMPARE(shop.uploads("co_paid").size(), std::size_t(1));
    QCOMPARE(shop.uploads("co_paid")[0].body, testing::readText(pdf));
    QVERIFY(shop.uploads("co_other").empty());
    QVERIFY(uploadFolders().empty());
    QCOMPARE(ordered.posted.size(), std::size_t(1));
    QCOMPARE(ordered.posted[0], MacNotifications::printOnItsWay("Anna", "co_paid"));

    // The file: answers about the order asked for merged, a foreign answer not; the sent mark kept.
    const auto paid = orderOnFile(ordered.data(), "co_paid");
    QCOMPARE(paid->keys(), (std::vector<std::string>{"checkout_id", "pdf_profile", "status", "paper", "order_number",
                                                     "order_status", "tracking_url", "file_sent"}));
    QCOMPARE(stringMember(*paid, "status"), std::optional<std::string>("paid"));
    QCOMPARE(stringMember(*orderOnFile(ordered.data(), "co_open"), "order_status"), std::optional<std::string>("none"));
    QVERIFY(*orderOnFile(ordered.data(), "co_foreign") ==
            JSON::parse(R"({"checkout_id": "co_foreign", "pdf_profile": "gelato", "status": "open"})"));
    QVERIFY(!orderOnFile(ordered.data(), "co_other"));
    QVERIFY(changed.count() >= 3);

    // The next refresh asks only about the unsent ones, and sends nothing again.
    auto again = session.refreshPrintOrders();
    QVERIFY(testing::finishes(again));
    QCOMPARE(shop.asked().mid(4), (QStringList{"co_foreign", "co_open"}));
    QCOMPARE(shop.uploads("co_paid").size(), std::size_t(1));
    QCOMPARE(ordered.posted.size(), std::size_t(1));
}

void StudioSessionDeliveryTest::leavesAPrintStillBeingMadeToItsCompletion()
{
    testing::PrintWorld world;
    world.hold();
    Shop shop;
    OrderedProject ordered(R"([
        {"checkout_id": "co_older", "pdf_profile": "gelato", "status": "open"},
        {"checkout_id": "co_paid", "pdf_profile": "gelato", "status": "open"}
    ])",
                           false);
    StudioSession& session = *ordered.session;
    shop.answer("co_older", deliveryStatusAnswer("co_older", "open", "none"));
    shop.answer("co_paid", deliveryStatusAnswer("co_paid", "paid", "awaiting_pdf"));
    shop.storage("co_paid");
    session.prepareFullResolutionPrint();
    QVERIFY(testing::printJobReaches(session, "preparing"));
    const auto job = stringMember(*session.printJob(), "id");

    // The paid order waits for the print: nothing is started again, and the refresh goes on.
    auto refresh = session.refreshPrintOrders();
    QVERIFY(testing::finishes(refresh));
    QCOMPARE(shop.asked(), (QStringList{"co_paid", "co_older"}));
    QCOMPARE(stringMember(*session.printJob(), "id"), job);
    QCOMPARE(session.notice(), std::optional<Notice>());
    QVERIFY(shop.loopback.server.requests("/shop/upload-url").empty());
    QVERIFY(!fileSent(ordered.data(), "co_paid"));

    // Once the print is made, the refresh its completion starts sends the file.
    world.release();
    QVERIFY(testing::printJobReaches(session, "complete"));
    QVERIFY(QTest::qWaitFor([&] { return fileSent(ordered.data(), "co_paid"); }, 20000));
    QCOMPARE(shop.uploads("co_paid").size(), std::size_t(1));
    // The print was meant for the partner: only the delivery is announced.
    QCOMPARE(ordered.posted.size(), std::size_t(1));
    QCOMPARE(ordered.posted[0].identifier, QString("print-co_paid"));
}

void StudioSessionDeliveryTest::sendsThePrintOfTheCurrentPoster()
{
    // An order recorded with a copy of the light-blue poster it was paid for, whose print is still on
    // disk; the poster is white now and has no print. The order is read as any other: the print of the
    // white poster is made and sent, and the poster on screen names it.
    testing::PrintWorld world;
    Shop shop;
    testing::SessionProject project;
    JSON lightBlue = project.current();
    lightBlue.set("background", "#9fc5e8");
    lightBlue.set("print", "/output/r0/print-a2.png");
    testing::writeFile(project.store().output() / "r0" / "print-a2.png", "the light-blue print");
    JSON order = JSON::object({{"checkout_id", "co_paid"}, {"pdf_profile", "gelato"}, {"status", "open"}});
    order.set("layout", lightBlue);
    testing::writeFile(project.store().data() / "print-orders.json", JSON::array({order}).pythonCanonicalText());
    project.setCurrentMember("background", "#ffffff");
    StudioSession session(project.root(), testing::FakeActions().call());
    std::vector<MacNotifications::Notice> posted;
    session.notify = [&posted](const MacNotifications::Notice& notice) { posted.push_back(notice); };
    const testing::FakePartnerExport partner;
    session.exportPartner = partner.call();
    shop.answer("co_paid", deliveryStatusAnswer("co_paid", "paid", "awaiting_pdf"));
    shop.storage("co_paid");

    QVERIFY(testing::finishes(session.refreshPrintOrders()));
    QVERIFY(QTest::qWaitFor([&] { return fileSent(project.store().data(), "co_paid"); }, 20000));
    const auto uploads = shop.uploads("co_paid");
    QCOMPARE(uploads.size(), std::size_t(1));
    QVERIFY2(uploads[0].body.find("#ffffff") != std::string::npos, uploads[0].body.c_str());
    QCOMPARE(world.renders(), 1);
    QCOMPARE(stringMember(project.current(), "background"), std::optional<std::string>("#ffffff"));
    const std::string job = stringMember(*session.printJob(), "id").value_or("");
    QCOMPARE(stringMember(project.current(), "print"), std::optional<std::string>("/output/" + job + "/print-a2.png"));
    QVERIFY(!session.printJobOutOfDate());
    // The print went to the partner: only its delivery is announced.
    QCOMPARE(posted.size(), std::size_t(1));
    QCOMPARE(posted[0].identifier, QString("print-co_paid"));
}

void StudioSessionDeliveryTest::aFailedUploadLeavesNothingBehind()
{
    testing::PrintWorld world;
    world.withoutWorker();
    Shop shop;
    OrderedProject ordered(R"([{"checkout_id": "co_1", "pdf_profile": "gelato", "status": "paid"}])");
    shop.answer("co_1", deliveryStatusAnswer("co_1", "paid", "awaiting_pdf"));
    shop.storage("co_1", 500);
    std::vector<QString> lines;

    auto delivery = ordered.session->sendPrintFile("co_1", "gelato", [&lines](const QString& line) { lines.push_back(line); });
    QVERIFY(testing::finishes(delivery));
    const auto error = testing::failureOf<Purchases::APIError>(delivery);
    QVERIFY(error);
    QCOMPARE(error->code, std::string("upload"));
    QCOMPARE(lines, (std::vector<QString>{"Sending the print file to our print partner…"}));
    QCOMPARE(shop.uploads("co_1").size(), std::size_t(1));
    QVERIFY(uploadFolders().empty());
    QVERIFY(!fileSent(ordered.data(), "co_1"));
    QVERIFY(ordered.posted.empty());
    QVERIFY(shop.asked().empty());
    // The partner file stays in the project for the next attempt.
    QVERIFY(fs::exists(ordered.project.store().output() / "r0" / "poster-gelato.pdf"));
}

void StudioSessionDeliveryTest::deliversOnceWhenAskedTogether()
{
    testing::PrintWorld world;
    world.withoutWorker();
    Shop shop;
    OrderedProject ordered(R"([{"checkout_id": "co_1", "pdf_profile": "gelato", "status": "open"}])");
    StudioSession& session = *ordered.session;
    shop.answer("co_1", deliveryStatusAnswer("co_1", "paid", "awaiting_pdf"));
    shop.storage("co_1", 200, [] { QThread::msleep(500); });

    // The window's refresh, the order list's, and the order flow right after payment.
    auto window = session.refreshPrintOrders();
    auto list = session.refreshPrintOrders();
    auto flow = session.sendPrintFile("co_1", "gelato");
    auto again = session.sendPrintFile("co_1", "gelato");
    QVERIFY(testing::finishes(window));
    QVERIFY(testing::finishes(list));
    QVERIFY(testing::finishes(flow));
    QVERIFY(testing::finishes(again));
    QVERIFY(!testing::failureOf<std::exception>(flow));
    QVERIFY(!testing::failureOf<std::exception>(again));

    QCOMPARE(shop.uploads("co_1").size(), std::size_t(1));
    QCOMPARE(shop.loopback.server.requests("/shop/upload-url").size(), std::size_t(1));
    QCOMPARE(ordered.posted.size(), std::size_t(1));
    QVERIFY(fileSent(ordered.data(), "co_1"));
    // The second refresh read the file afresh and found the file sent.
    QCOMPARE(shop.asked(), (QStringList{"co_1", "co_1"}));

    // A refresh whose answer comes only after the order flow has sent the file (the shop still says it
    // waits for it) reads the order again and passes over it.
    testing::writeFile(ordered.data() / "print-orders.json",
                       R"([{"checkout_id": "co_2", "pdf_profile": "gelato", "status": "open"}])");
    shop.answer("co_2", deliveryStatusAnswer("co_2", "paid", "awaiting_pdf"));
    shop.storage("co_2");
    int asked = 0;
    shop.onStatus = [&asked, data = ordered.data()](const std::string&) {
        if (++asked > 1)
            return;
        for (int wait = 0; wait < 1000 && !fileSent(data, "co_2"); ++wait)
            QThread::msleep(10);
        QThread::msleep(500);
    };
    auto late = session.refreshPrintOrders();
    auto sent = session.sendPrintFile("co_2", "gelato");
    QVERIFY(testing::finishes(sent));
    QVERIFY(testing::finishes(late));
    QCOMPARE(shop.uploads("co_2").size(), std::size_t(1));

    // A caller that joins as the delivery tells its progress (a "Try again" pressed as the line shows)
    // hears the line once, both hear the one end, and the listener being told, which holds no more than a
    // pointer as a panel's does, goes on unharmed after the join.
    shop.onStatus = {};
    testing::writeFile(ordered.data() / "print-orders.json",
                       R"([{"checkout_id": "co_3", "pdf_profile": "gelato", "status": "paid"}])");
    shop.answer("co_3", deliveryStatusAnswer("co_3", "paid", "awaiting_pdf"));
    shop.storage("co_3");
    struct Listeners {
        StudioSession* session;
        QStringList first, joining;
        QFuture<void> joined;
    } listeners{&session, {}, {}, {}};
    auto first = session.sendPrintFile("co_3", "gelato", [state = &listeners](const QString& line) {
        if (!state->joined.isValid())
            state->joined = state->session->sendPrintFile("co_3", "gelato",
                                                          [state](const QString& text) { state->joining << text; });
        state->first << line;
    });
    QVERIFY(testing::finishes(first));
    QVERIFY(listeners.joined.isValid() && testing::finishes(listeners.joined));
    QVERIFY(!testing::failureOf<std::exception>(listeners.joined));
    const QStringList sending{"Sending the print file to our print partner…"};
    QCOMPARE(listeners.first, sending);
    QCOMPARE(listeners.joining, sending);
    QCOMPARE(shop.uploads("co_3").size(), std::size_t(1));
}

void StudioSessionDeliveryTest::keepsADeliveryWhoseRecordCannotBeWritten()
{
    testing::PrintWorld world;
    world.withoutWorker();
    Shop shop;
    OrderedProject ordered(R"([{"checkout_id": "co_1", "pdf_profile": "gelato", "status": "paid"}])");
    shop.answer("co_1", deliveryStatusAnswer("co_1", "paid", "in_production"));
    // Once the storage has the file, no file can be written (as on a full disk) until the test ends.
    std::optional<testing::FileSizeLimit> full;
    shop.storage("co_1", 200, [&full] { full.emplace(8); });

    auto delivery = ordered.session->sendPrintFile("co_1", "gelato");
    QVERIFY(testing::finishes(delivery));
    QVERIFY(!testing::failureOf<std::exception>(delivery));
    const auto notice = ordered.session->notice();
    QVERIFY(notice && notice->isError);
    QVERIFY2(notice->text.startsWith("The print order could not be saved. "), qPrintable(notice->text));
    // The file reached the partner: announced, and the shop asked again all the same.
    QCOMPARE(ordered.posted.size(), std::size_t(1));
    QCOMPARE(shop.asked(), (QStringList{"co_1"}));
    QVERIFY(uploadFolders().empty());
}

void StudioSessionDeliveryTest::sendsTheNewPosterAfterAnUploadOfTheOldOneTimedOut()
{
    // Right after payment the order flow delivers the print of the poster on hand, but the shop does
    // not say where the file goes. While it waits the background changes, and the window is shown
    // again, before or after the request times out. The paid order gets the print of the new poster,
    // made and sent without the studio being left and opened again.
    const struct {
        const char* name;
        bool shownWhileWaiting;
    } cases[] = {
        {"window shown while the shop does not answer", true},
        {"window shown after the request timed out", false},
    };
    for (const auto& c : cases) {
        testing::PrintWorld world;
        Shop shop;
        // The shop's client gives up on a request after three seconds here; in use, after 30 seconds of silence.
        Purchases::configuration().limits.serviceDeadline = std::chrono::seconds(3);
        testing::SessionProject project;
        testing::writeFile(project.store().data() / "print-orders.json",
                           R"([{"checkout_id": "co_paid", "pdf_profile": "gelato", "status": "paid"}])");
        // The background chosen in the studio, as the render leaves it: the poster changed, and no print of it.
        testing::FakeActions background;
        background.body = [&project](const StudioSession::ActionRequest& request, const StudioActions::Progress&) {
            JSON layout = project.current();
            layout.set("background", memberOrNull(request.payload, "background"));
            layout.remove("print");
            project.setCurrent(layout);
        };
        StudioSession session(project.root(), background.call());
        std::vector<MacNotifications::Notice> posted;
        session.notify = [&posted](const MacNotifications::Notice& notice) { posted.push_back(notice); };
        const testing::FakePartnerExport partner;
        session.exportPartner = partner.call();
        session.prepareFullResolutionPrint();
        QVERIFY2(testing::printJobReaches(session, "complete"), c.name);
        // The refresh the print's completion started, and one more after it: no refresh runs from here on.
        testing::settle();
        QVERIFY2(testing::finishes(session.refreshPrintOrders()), c.name);

        shop.answer("co_paid", deliveryStatusAnswer("co_paid", "paid", "awaiting_pdf"));
        shop.storage("co_paid");
        // The first request for an upload target gets no answer until the client gives up; later ones do.
        const auto first = std::make_shared<std::atomic<bool>>(true);
        const auto givenUp = std::make_shared<std::atomic<bool>>(false);
        shop.loopback.server.route("POST", "/shop/upload-url",
                                   [first, givenUp, &shop](const testing::LoopbackServer::Request&) {
            if (first->exchange(false)) {
                (void)testing::waitUntil([&] { return givenUp->load(); }, std::chrono::seconds(20));
                return testing::LoopbackServer::Answer::json(JSON::object(), 504);
            }
            return testing::LoopbackServer::Answer::json(
                JSON::object({{"url", shop.loopback.server.origin() + "/storage/co_paid.pdf"}}));
        });
        const auto targetsAsked = [&shop] { return shop.loopback.server.requests("/shop/upload-url").size(); };
        QSignalSpy merged(&session, &StudioSession::printOrdersChanged);

        auto flow = session.sendPrintFile("co_paid", "gelato");
        QVERIFY2(QTest::qWaitFor([&] { return targetsAsked() == 1; }, 20000), c.name);
        session.run(QStringLiteral("render"), JSON::object({{"background", "#9fc5e8"}}));
        QVERIFY2(testing::waitUntilIdle(session) && !session.job().error, c.name);
        QFuture<void> refresh;
        if (c.shownWhileWaiting) {
            // The refresh hears that the order waits for its file while the order flow's delivery still waits.
            refresh = session.refreshPrintOrders();
            QVERIFY2(QTest::qWaitFor([&] { return merged.count() > 0; }, 20000), c.name);
            QVERIFY2(!flow.isFinished(), c.name);
        }
        QVERIFY2(testing::finishes(flow), c.name);
        givenUp->store(true);
        const auto failure = testing::failureOf<Purchases::TransportError>(flow);
        QVERIFY2(failure && failure->kind == Purchases::TransportError::Kind::timedOut, c.name);
        if (!c.shownWhileWaiting)
            refresh = session.refreshPrintOrders();
        QVERIFY2(testing::finishes(refresh), c.name);

        // The print of the light-blue poster is made, and its partner file goes once it is done.
        QVERIFY2(QTest::qWaitFor([&] { return fileSent(project.store().data(), "co_paid"); }, 20000), c.name);
        const auto uploads = shop.uploads("co_paid");
        QCOMPARE(uploads.size(), std::size_t(1));
        QVERIFY2(uploads[0].body.find("#9fc5e8") != std::string::npos, uploads[0].body.c_str());
        QCOMPARE(targetsAsked(), std::size_t(2));
        QCOMPARE(world.renders(), 2);
        QVERIFY2(!session.printJobOutOfDate(), c.name);
        QCOMPARE(posted.size(), std::size_t(1));
        QCOMPARE(posted[0].identifier, QString("print-co_paid"));
        QVERIFY2(uploadFolders().empty(), c.name);
        testing::settle();
    }
}

void StudioSessionDeliveryTest::thePrintedPosterBroughtBackKeepsItsPrintForAPaidOrder()
{
    // The poster is printed; then the printed poster comes back as a layout of its own, without the
    // print: by an undo, by restoring the composition saved before the print, or as the project opens
    // where an undo left it so. The layout gets the print of its composition (no second print is made)
    // while it stays the poster brought back, and a paid order waiting for its file gets that print.
    enum class Back { undo, restore, reopen };
    const struct {
        const char* name;
        Back back;
    } cases[] = {
        {"undo", Back::undo},
        {"the saved composition restored", Back::restore},
        {"the project opened again", Back::reopen},
    };
    for (const auto& c : cases) {
        testing::PrintWorld world;
        Shop shop;
        testing::SessionProject project;
        testing::writeFile(project.store().data() / "print-orders.json",
                           R"([{"checkout_id": "co_paid", "pdf_profile": "gelato", "status": "open"}])");
        shop.answer("co_paid", deliveryStatusAnswer("co_paid", "open", "none"));
        shop.storage("co_paid");
        std::vector<MacNotifications::Notice> posted;
        const testing::FakePartnerExport partner;
        // The studio's own actions.
        const auto open = [&] {
            auto session = std::make_unique<StudioSession>(project.root());
            session->notify = [&posted](const MacNotifications::Notice& notice) { posted.push_back(notice); };
            session->exportPartner = partner.call();
            return session;
        };
        auto session = open();
        const JSON printed = project.current();
        if (c.back == Back::restore) {
            session->run(QStringLiteral("save-composition"), JSON::object({{"name", "Before the print"}}));
            QVERIFY2(testing::waitUntilIdle(*session) && !session->job().error, c.name);
        }
        session->prepareFullResolutionPrint();
        QVERIFY2(testing::printJobReaches(*session, "complete"), c.name);
        testing::settle();
        QVERIFY2(testing::finishes(session->refreshPrintOrders()), c.name);
        const std::string job = stringMember(*session->printJob(), "id").value_or("");
        const std::string print = "/output/" + job + "/print-a2.png";
        QCOMPARE(stringMember(session->layout(), "print"), std::optional<std::string>(print));

        switch (c.back) {
        case Back::undo:
            session->run(QStringLiteral("undo"), JSON::object());
            break;
        case Back::restore:
            session->run(QStringLiteral("restore-composition"),
                         JSON::object({{"id", memberOrNull(session->compositions().at(0), "id")}}));
            break;
        case Back::reopen:
            // As an undo left the project before the print was given back: the printed poster in a run of
            // its own, without the print.
            session.reset();
            testing::settle();
            JSON undone = printed;
            undone.set("id", "r-undone");
            undone.set("print", JSON());
            project.setCurrent(undone);
            session = open();
            break;
        }
        QVERIFY2(testing::waitUntilIdle(*session) && !session->job().error, c.name);
        QVERIFY2(QTest::qWaitFor([&] { return stringMember(session->layout(), "print") == print; }, 20000), c.name);
        // The poster shown is the one brought back: its own run, the printed composition, and the place in
        // the chain of undo that the action gave it.
        const JSON shown = session->layout();
        QCOMPARE(project.current(), shown);
        QVERIFY2(stringMember(shown, "id") != job, c.name);
        QCOMPARE(compositionKey(shown), compositionKey(printed));
        if (c.back == Back::undo)
            QVERIFY2(memberOrNull(shown, "parent").isNull(), c.name);
        QVERIFY2(!session->printJobOutOfDate(), c.name);
        QCOMPARE(session->localURL(JSON(print)), std::optional<fs::path>(project.store().output() / job / "print-a2.png"));

        // The order is paid and waits for its file; the window shown again sends it, once.
        shop.answer("co_paid", deliveryStatusAnswer("co_paid", "paid", "awaiting_pdf"));
        QVERIFY2(testing::finishes(session->refreshPrintOrders()), c.name);
        QVERIFY2(QTest::qWaitFor([&] { return fileSent(project.store().data(), "co_paid"); }, 20000), c.name);
        QCOMPARE(shop.uploads("co_paid").size(), std::size_t(1));
        QCOMPARE(world.renders(), 1);
        QCOMPARE(posted.size(), std::size_t(1));
        QCOMPARE(posted[0].identifier, QString("print-co_paid"));
        testing::settle();
    }
}

void StudioSessionDeliveryTest::theOrderFlowFindingThePrintUnnamedSendsItOnceNamed()
{
    // The print is made, and the poster shown is the printed one in a layout that names no print (as
    // an undo left it before): the order flow's delivery right after payment finds no print. The print
    // made already is named, nothing is rendered again, and the file goes without the user.
    testing::PrintWorld world;
    Shop shop;
    testing::SessionProject project;
    testing::writeFile(project.store().data() / "print-orders.json",
                       R"([{"checkout_id": "co_paid", "pdf_profile": "gelato", "status": "open"}])");
    shop.answer("co_paid", deliveryStatusAnswer("co_paid", "open", "none"));
    shop.storage("co_paid");
    StudioSession session(project.root(), testing::FakeActions().call());
    const testing::FakePartnerExport partner;
    session.exportPartner = partner.call();
    session.notify = [](const MacNotifications::Notice&) {};
    session.prepareFullResolutionPrint();
    QVERIFY(testing::printJobReaches(session, "complete"));
    testing::settle();
    QVERIFY(testing::finishes(session.refreshPrintOrders()));
    const JSON printed = session.layout();
    JSON unnamed = printed;
    unnamed.set("id", "r-undone");
    unnamed.set("print", JSON());
    project.setCurrent(unnamed);
    session.reload();

    shop.answer("co_paid", deliveryStatusAnswer("co_paid", "paid", "awaiting_pdf"));
    auto flow = session.sendPrintFile("co_paid", "gelato");
    QVERIFY(testing::finishes(flow));
    QVERIFY(testing::failureOf<StudioSession::PrintStillPreparing>(flow));
    QVERIFY(QTest::qWaitFor([&] { return fileSent(project.store().data(), "co_paid"); }, 20000));
    QCOMPARE(shop.uploads("co_paid").size(), std::size_t(1));
    QCOMPARE(world.renders(), 1);
    QCOMPARE(stringMember(session.layout(), "id"), std::optional<std::string>("r-undone"));
    QCOMPARE(memberOrNull(session.layout(), "print"), memberOrNull(printed, "print"));
    testing::settle();
}

void StudioSessionDeliveryTest::everyCallerOfARefreshHearsTheEndOfTheRunThatServesIt()
{
    // The window's refresh runs; the order list and the sidebar ask while it does, and wait for the next
    // run. Each hears of its end through a continuation of its own.
    testing::PrintWorld world;
    world.withoutWorker();
    Shop shop;
    OrderedProject ordered(R"([{"checkout_id": "co_1", "pdf_profile": "gelato", "status": "open"}])");
    shop.answer("co_1", deliveryStatusAnswer("co_1", "open", "none"));
    shop.onStatus = [](const std::string&) { QThread::msleep(200); };
    QObject context;
    std::vector<std::string> heard;
    const auto hear = [&](const char* who) {
        return [&heard, who] { heard.emplace_back(who); };
    };
    auto window = ordered.session->refreshPrintOrders().then(&context, hear("window"));
    auto list = ordered.session->refreshPrintOrders().then(&context, hear("list"));
    auto sidebar = ordered.session->refreshPrintOrders().then(&context, hear("sidebar"));
    for (const auto* future : {&window, &list, &sidebar})
        QVERIFY(testing::finishes(*future));
    QVERIFY(!list.isCanceled());
    QCOMPARE(heard, (std::vector<std::string>{"window", "list", "sidebar"}));
    QCOMPARE(shop.asked(), (QStringList{"co_1", "co_1"}));
}

void StudioSessionDeliveryTest::aRefreshJoiningTheOrderFlowsDeliveryLeavesThePanelTheDeliverysOutcome()
{
    // Paid, the order panel hands the print file over; while it is being sent the window is shown again,
    // and its refresh finds the order paid and waiting for its file: it joins the delivery under way. The
    // panel says what it said until that delivery ends, and then what became of it.
    const struct {
        const char* name;
        int storage;
    } cases[] = {
        {"the upload succeeds", 200},
        {"the upload fails", 500},
    };
    for (const auto& c : cases) {
        PaidOrderPanel paid;
        StudioSession& session = paid.session();
        auto& shop = paid.shop;
        // The storage takes the file only when the test lets it.
        const auto arrived = std::make_shared<std::atomic<int>>(0);
        const auto released = std::make_shared<std::atomic<bool>>(false);
        shop.storage("co_1", c.storage, [arrived, released] {
            ++*arrived;
            (void)testing::waitUntil([&] { return released->load(); }, std::chrono::seconds(20));
        });
        PrintOrderPanel& panel = paid.fixture.make();
        panel.setCheckout(PrintOrderPanel::Checkout{QStringLiteral("co_1"), QUrl("https://checkout.stripe.com/c/pay/co_1")});
        const auto sending = PrintOrderSheet::Stage::preparing("Sending the print file to our print partner…");

        QFuture<void> handedOver = panel.handOverPrintFile();
        QVERIFY2(QTest::qWaitFor([&] { return arrived->load() == 1; }, 20000), c.name);
        QCOMPARE(panel.stage(), std::optional(sending));
        QSignalSpy merged(&session, &StudioSession::printOrdersChanged);
        QFuture<void> refresh = session.refreshPrintOrders();
        // The refresh merges the shop's answer and joins the delivery in one step.
        QVERIFY2(QTest::qWaitFor([&] { return merged.count() > 0; }, 20000), c.name);
        QTest::qWait(200);
        QCOMPARE(panel.stage(), std::optional(sending));
        QVERIFY2(!handedOver.isFinished(), c.name);

        released->store(true);
        QVERIFY2(testing::finishes(handedOver), c.name);
        QVERIFY2(testing::finishes(refresh), c.name);
        if (c.storage == 200) {
            QCOMPARE(panel.stage(), std::nullopt);
            QCOMPARE(session.step(), JourneyStep::order);
            QVERIFY2(session.completion(), c.name);
            QCOMPARE(shop.uploads("co_1").size(), std::size_t(1));
            QVERIFY2(paid.fileSent(), c.name);
        } else {
            const auto stage = panel.stage();
            QVERIFY2(stage && stage->kind() == PrintOrderSheet::Stage::Kind::unsent, c.name);
            QVERIFY2(stage->text() != "Something went wrong.", qPrintable(stage->text()));
            QVERIFY2(!paid.fileSent(), c.name);
        }
        testing::settle();
    }
}

void StudioSessionDeliveryTest::theFileSentByTheRefreshsOwnAttemptEndsTheOrderAndIsNeverSentAgain()
{
    // Paid, the order panel hands the print file over; while it is being sent the window is shown again,
    // and its refresh joins that delivery. The delivery fails and the panel warns; the refresh then sends
    // the file itself. The panel moves on to the order's completion without a click, and "Try again",
    // pressed the moment the file is recorded as sent or once everything has ended, sends nothing more.
    enum class Failure { refused, timedOut };
    const struct {
        const char* name;
        Failure failure;
    } cases[] = {
        {"the storage refuses the file", Failure::refused},
        {"the shop does not say in time where the file goes", Failure::timedOut},
    };
    for (const auto& c : cases) {
        PaidOrderPanel paid;
        StudioSession& session = paid.session();
        // The shop's client gives up on a request after five seconds here; in use, after 30 seconds of silence.
        Purchases::configuration().limits.serviceDeadline = std::chrono::seconds(5);

        // The first attempt is held until the test lets it fail; every later one goes through.
        auto& server = paid.fixture.shop.server;
        const auto first = std::make_shared<std::atomic<bool>>(true);
        const auto arrived = std::make_shared<std::atomic<bool>>(false);
        const auto released = std::make_shared<std::atomic<bool>>(false);
        const auto taken = std::make_shared<std::atomic<int>>(0);
        const auto holdFirst = [first, arrived, released] {
            if (!first->exchange(false))
                return false;
            arrived->store(true);
            (void)testing::waitUntil([&] { return released->load(); }, std::chrono::seconds(20));
            return true;
        };
        if (c.failure == Failure::refused) {
            server.route("PUT", "/storage/co_1.pdf", [holdFirst, taken](const testing::LoopbackServer::Request&) {
                if (holdFirst())
                    return testing::LoopbackServer::Answer{500, "", "text/plain", {}};
                ++*taken;
                return testing::LoopbackServer::Answer{200, "", "text/plain", {}};
            });
        } else {
            server.route("POST", "/shop/upload-url", [holdFirst, &server](const testing::LoopbackServer::Request&) {
                if (holdFirst())
                    return testing::LoopbackServer::Answer::json(JSON::object(), 504);
                return testing::LoopbackServer::Answer::json(JSON::object({{"url", server.origin() + "/storage/co_1.pdf"}}));
            });
            paid.shop.storage("co_1", 200, [taken] { ++*taken; });
        }
        const auto requestsSoFar = [&server] {
            return server.requests("/shop/upload-url").size() + server.requests("/storage/co_1.pdf").size();
        };

        PrintOrderPanel& panel = paid.fixture.make();
        panel.setCheckout(PrintOrderPanel::Checkout{QStringLiteral("co_1"), QUrl("https://checkout.stripe.com/c/pay/co_1")});
        std::vector<std::optional<PrintOrderSheet::Stage>> stages;
        QObject context;
        connect(&panel, &PrintOrderPanel::stageChanged, &context, [&] { stages.push_back(panel.stage()); });
        // What the panel shows as the order's file is recorded as sent; then "Try again", pressed at that
        // moment, while the delivery that sent it still asks the shop about the order.
        std::optional<std::optional<PrintOrderSheet::Stage>> stageWhenSent;
        std::optional<JourneyStep> stepWhenSent;
        std::optional<QFuture<void>> againAtOnce;
        connect(&session, &StudioSession::printOrdersChanged, &context, [&] {
            if (againAtOnce || !session.printFileSent("co_1"))
                return;
            stageWhenSent = panel.stage();
            stepWhenSent = session.step();
            againAtOnce = panel.handOverPrintFile();
        });

        QFuture<void> handedOver = panel.handOverPrintFile();
        QVERIFY2(QTest::qWaitFor([&] { return arrived->load(); }, 20000), c.name);
        QSignalSpy merged(&session, &StudioSession::printOrdersChanged);
        QFuture<void> refresh = session.refreshPrintOrders();
        QVERIFY2(QTest::qWaitFor([&] { return merged.count() > 0; }, 20000), c.name);
        QVERIFY2(!handedOver.isFinished(), c.name);
        if (c.failure == Failure::refused)
            released->store(true);
        QVERIFY2(testing::finishes(handedOver), c.name);
        released->store(true);
        QVERIFY2(testing::finishes(refresh), c.name);
        QVERIFY2(againAtOnce && testing::finishes(*againAtOnce), c.name);
        testing::settle();

        // The panel warned of the failure once the delivery it waited for had ended, and showed the
        // completion as soon as the refresh's own attempt had sent the file, without a click.
        const auto warned = std::find_if(stages.begin(), stages.end(), [](const auto& stage) {
            return stage && stage->kind() == PrintOrderSheet::Stage::Kind::unsent;
        });
        QVERIFY2(warned != stages.end(), c.name);
        QVERIFY2((*warned)->text() != "Something went wrong.", qPrintable((*warned)->text()));
        QVERIFY2(stageWhenSent && !*stageWhenSent, c.name);
        QCOMPARE(stepWhenSent, std::optional(JourneyStep::order));
        QCOMPARE(panel.stage(), std::nullopt);
        QCOMPARE(session.step(), JourneyStep::order);
        QVERIFY2(session.completion() && session.completion()->order == QString("R-co_1"), c.name);
        QVERIFY2(paid.fileSent(), c.name);
        QCOMPARE(taken->load(), 1);

        // "Try again" once it has all ended: the order is done, and nothing goes to the shop.
        const auto requests = requestsSoFar();
        session.setStep(JourneyStep::choose);
        QVERIFY2(testing::finishes(panel.handOverPrintFile()), c.name);
        QCOMPARE(panel.stage(), std::nullopt);
        QCOMPARE(session.step(), JourneyStep::order);
        QCOMPARE(requestsSoFar(), requests);
        QCOMPARE(taken->load(), 1);
        testing::settle();
    }
}

RIRAZOVAR_QT_TEST(StudioSessionDeliveryTest)

}  // namespace rirazovar

#include "studio_session_delivery_test.moc"
