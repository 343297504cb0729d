#include "app/ordering/print_orders_list.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <stdexcept>

#include "app/base/interface_language.h"
#include "app/base/print_order_sheet.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_palette.h"
#include "app/session/print_orders.h"
#include "app/session/studio_session.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "tests/app/ordering/shop_fixture.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

using Answer = testing::LoopbackServer::Answer;
using Request = testing::LoopbackServer::Request;

// The orders of the project, oldest first, as the file holds them.
const char* const orders =
    R"([)"
    R"({"checkout_id": "co_1", "paper": "A2", "frame": "oak", "status": "paid", "order_status": "shipped",)"
    R"("order_number": "R-1001", "tracking_url": "https://track.example/R-1001"},)"
    R"({"checkout_id": "co_2", "paper": "50x70", "frame": "none", "status": "refunded"},)"
    R"({"checkout_id": "co_3", "paper": "US18x24", "frame": "black", "status": "open"},)"
    R"({"checkout_id": "co_4", "paper": "A3", "frame": "white", "status": "paid", "order_status": "delivered",)"
    R"("order_number": "R-1004", "tracking_url": "http://track.example/R-1004"},)"
    R"({"paper": "A2", "status": "paid"},)"
    R"({"checkout_id": "co_6", "paper": "70x100", "frame": "walnut", "status": "expired", "tracking_url": "https:///R-6"},)"
    R"({"checkout_id": "co_7", "paper": "A2", "frame": "none", "status": "paid", "order_status": "cancelled"},)"
    R"({"checkout_id": "co_8", "frame": "oak", "status": "open"},)"
    R"({"checkout_id": "co_9", "paper": "50x70", "frame": "black", "status": "paid", "order_status": "in_production"})"
    R"(])";

// The shop's answers to the order status, by checkout: co_9 now shipped, co_1 delivered, co_8 answered
// about another checkout, co_3 with an empty answer. Any other is refused.
std::optional<std::string> statusText(const std::string& checkout)
{
    if (checkout == "co_9")
        return R"({"checkout_id": "co_9", "status": "paid", "order_number": "R-1009",
                   "order": {"status": "shipped", "tracking_url": "https://track.example/R-1009"}})";
    if (checkout == "co_1")
        return R"({"checkout_id": "co_1", "status": "paid", "order_number": "R-1001", "order": {"status": "delivered"}})";
    if (checkout == "co_8")
        return R"({"checkout_id": "co_1", "status": "refunded"})";
    if (checkout == "co_3")
        return "";
    return std::nullopt;
}

Answer statusAnswer(const Request& request)
{
    const auto text = statusText(request.queryItem("checkout").value_or(""));
    if (!text)
        return Answer::json(JSON::object({{"error", "unknown"}}), 500);
    return Answer{200, *text, "application/json", {}};
}

// The merge the session will do, into the project's order file.
void recordIntoFile(StudioSession& session, const JSON& update)
{
    const auto file = session.store().data() / "print-orders.json";
    JSON(PrintOrderSheet::merged(readPrintOrders(session.store().data(), PrintOrderSequence::fileOrder), update))
        .writePythonFile(file);
}

QStringList texts(const PrintOrdersList& list, QLabel* PrintOrdersList::Row::*line)
{
    QStringList shown;
    for (const auto& row : list.rows())
        shown << (row.*line ? (row.*line)->text() : QStringLiteral("-"));
    return shown;
}

// The list as the sidebar shows it: a sidebar column wide.
struct Column : testing::PaperWindow<PrintOrdersList> {
    explicit Column(StudioSession& session) : PaperWindow(300, 16, session), list(view) {}
    PrintOrdersList* list;
};

}  // namespace

class PrintOrdersListTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        home_ = std::make_unique<testing::TemporaryHome>();
        folder_ = std::make_unique<testing::TemporaryFolder>();
        project_ = testing::makeProject(folder_->path() / "Anna", "Anna", "40");
        testing::writeFile(project_ / "data" / "print-orders.json", orders);
        session_ = std::make_unique<StudioSession>(project_, [](const StudioSession::ActionRequest&,
                                                                 const StudioActions::Progress&) {});
    }
    void cleanup()
    {
        session_.reset();
        folder_.reset();
        home_.reset();
        installInterfaceLanguage("en");
        Appearance::shared().setOverride(false);
    }
    void listsEveryOrderNewestFirst();
    void followsOnlyOrdersUnderWayAndMergesOnlyTheirOwnAnswers();
    void passesFailedMergesOverAndEndsWithTheList();
    void mergesThroughTheSessionAndFollowsItsChanges();
    void screenshots();

private:
    std::unique_ptr<testing::TemporaryHome> home_;
    std::unique_ptr<testing::TemporaryFolder> folder_;
    std::filesystem::path project_;
    std::unique_ptr<StudioSession> session_;
};

void PrintOrdersListTest::listsEveryOrderNewestFirst()
{
    PrintOrdersList list(*session_);
    QCOMPARE(texts(list, &PrintOrdersList::Row::title),
             (QStringList{"50x70 · Black", " · Natural wood look", "A2 · No frame", "70x100 · walnut", "A2 · ",
                          "A3 · White", "US18x24 · Black", "50x70 · No frame", "A2 · Natural wood look"}));
    QCOMPARE(texts(list, &PrintOrdersList::Row::orderNumber),
             (QStringList{"-", "-", "-", "-", "-", "R-1004", "-", "-", "R-1001"}));
    QCOMPARE(texts(list, &PrintOrdersList::Row::status),
             (QStringList{"Being printed", "Waiting for payment", "Cancelled", "Payment not completed", "Paid",
                          "Delivered", "Waiting for payment", "Refunded", "Shipped"}));

    // A link only to a plain https address with a host.
    QStringList links;
    for (const auto& row : list.rows())
        links << (row.track ? row.track->property("url").toUrl().toString() : QStringLiteral("-"));
    QCOMPARE(links, (QStringList{"-", "-", "-", "-", "-", "-", "-", "-", "https://track.example/R-1001"}));
    QCOMPARE(list.rows().back().track->text(), QString("Track the parcel"));

    // Texts from the shop are shown as written, never as markup.
    testing::writeFile(project_ / "data" / "print-orders.json",
                       R"([{"checkout_id": "c", "paper": "<b>A2</b>", "order_number": "<i>R</i>"}])");
    list.reload();
    QCOMPARE(list.rows().front().title->textFormat(), Qt::PlainText);
    QCOMPARE(list.rows().front().title->text(), QString("<b>A2</b> · "));
    QCOMPARE(list.rows().front().orderNumber->textFormat(), Qt::PlainText);

    // A file that cannot be read, or holds no array, lists nothing.
    for (const char* text : {"", "{\"checkout_id\": \"co_1\"}", "[1, 2", "[]"}) {
        testing::writeFile(project_ / "data" / "print-orders.json", text);
        list.reload();
        QVERIFY2(list.rows().empty(), text);
    }
}

void PrintOrdersListTest::followsOnlyOrdersUnderWayAndMergesOnlyTheirOwnAnswers()
{
    testing::LoopbackShop shop;
    shop.server.route("GET", "/shop/licence", statusAnswer);
    std::vector<JSON> recorded;
    Column column(*session_);
    PrintOrdersList& list = *column.list;
    list.recordOrder = [&recorded](StudioSession& session, const JSON& update) {
        recorded.push_back(update);
        recordIntoFile(session, update);
    };
    QSignalSpy finished(&list, &PrintOrdersList::refreshFinished);
    column.window.show();
    QVERIFY(list.isRefreshing());
    QVERIFY(finished.wait(20000));
    QVERIFY(!list.isRefreshing());

    // Newest first, one after another; refunded, expired, delivered and cancelled orders and one
    // without a checkout id are never asked about.
    QStringList asked;
    for (const auto& request : shop.server.requests("/shop/licence"))
        asked << QString::fromStdString(request.queryItem("checkout").value_or("?"));
    QCOMPARE(asked, (QStringList{"co_9", "co_8", "co_3", "co_1"}));

    // Only answers about the checkout asked for were merged; the others changed nothing.
    QCOMPARE(recorded.size(), std::size_t(2));
    QVERIFY(recorded[0] == PrintOrderSheet::orderUpdate(JSON::parse(*statusText("co_9"))));
    QCOMPARE(stringMember(recorded[1], "checkout_id"), std::optional<std::string>("co_1"));
    const JSON::Array file = readPrintOrders(session_->store().data(), PrintOrderSequence::fileOrder);
    QCOMPARE(file.size(), std::size_t(9));
    QCOMPARE(stringMember(file[0], "order_status"), std::optional<std::string>("delivered"));
    QVERIFY(file[0].find("tracking_url")->isNull());  // the answer's order had none: null overwrites
    QCOMPARE(stringMember(file[1], "status"), std::optional<std::string>("refunded"));
    QCOMPARE(stringMember(file[2], "status"), std::optional<std::string>("open"));
    QCOMPARE(file[7].keys(), (std::vector<std::string>{"checkout_id", "frame", "status"}));

    // The list shows what was merged.
    QCOMPARE(list.rows().front().status->text(), QString("Shipped"));
    QCOMPARE(list.rows().front().orderNumber->text(), QString("R-1009"));
    QVERIFY(list.rows().front().track);
    QCOMPARE(list.rows().back().status->text(), QString("Delivered"));
    QVERIFY(!list.rows().back().track);

    // The walk runs once per appearance: not again while the list stays, again when it comes back.
    QTest::qWait(200);
    QCOMPARE(shop.server.requests("/shop/licence").size(), std::size_t(4));
    column.window.hide();
    column.window.show();
    QVERIFY(finished.wait(20000));
    QCOMPARE(shop.server.requests("/shop/licence").size(), std::size_t(4 + 3));
}

void PrintOrdersListTest::passesFailedMergesOverAndEndsWithTheList()
{
    testing::LoopbackShop shop;
    shop.server.route("GET", "/shop/licence", statusAnswer);
    int merges = 0;
    Column column(*session_);
    column.list->recordOrder = [&merges](StudioSession&, const JSON&) {
        ++merges;
        throw std::runtime_error("cannot write the order file");
    };
    QSignalSpy finished(column.list, &PrintOrdersList::refreshFinished);
    column.window.show();
    QVERIFY(finished.wait(20000));
    QCOMPARE(merges, 2);
    QCOMPARE(shop.server.requests("/shop/licence").size(), std::size_t(4));
    QCOMPARE(column.list->rows().front().status->text(), QString("Being printed"));

    // Going off screen ends the walk and its transfer; nothing is merged afterwards.
    shop.server.route("GET", "/shop/licence", [](const Request& request) {
        QThread::msleep(1500);
        return statusAnswer(request);
    });
    column.window.hide();
    column.window.show();
    QVERIFY(column.list->isRefreshing());
    QTest::qWait(100);
    column.window.hide();
    QVERIFY(!column.list->isRefreshing());
    QTest::qWait(2000);
    QCOMPARE(merges, 2);
    QCOMPARE(shop.server.requests("/shop/licence").size(), std::size_t(5));
}

void PrintOrdersListTest::mergesThroughTheSessionAndFollowsItsChanges()
{
    testing::LoopbackShop shop;
    shop.server.route("GET", "/shop/licence", statusAnswer);
    StudioSession::registerShop(Purchases::checkoutStatus, Purchases::uploadPrintPDF);
    // An order waiting for its print file: the session's refresh asks about it before the walk begins.
    testing::writeFile(project_ / "data" / "print-orders.json",
                       R"([{"checkout_id": "co_3", "paper": "A2", "status": "open", "pdf_profile": "gelato"},
                           {"checkout_id": "co_9", "paper": "50x70", "status": "paid", "order_status": "in_production"}])");
    Column column(*session_);
    QSignalSpy finished(column.list, &PrintOrdersList::refreshFinished);
    column.window.show();
    QVERIFY(finished.wait(20000));
    StudioSession::registerShop({}, {});
    QStringList asked;
    for (const auto& request : shop.server.requests("/shop/licence"))
        asked << QString::fromStdString(request.queryItem("checkout").value_or("?"));
    QCOMPARE(asked, (QStringList{"co_3", "co_9", "co_3"}));

    // The walk's merge is the session's: written to the file, and the rows follow it.
    const JSON::Array file = readPrintOrders(session_->store().data(), PrintOrderSequence::fileOrder);
    QCOMPARE(stringMember(file[1], "order_status"), std::optional<std::string>("shipped"));
    QCOMPARE(column.list->rows().front().status->text(), QString("Shipped"));

    // So does any other merge of the session.
    session_->recordPrintOrder(JSON::object({{"checkout_id", "co_10"}, {"paper", "A3"}, {"status", "paid"}}));
    QCOMPARE(column.list->rows().size(), std::size_t(3));
    QCOMPARE(column.list->rows().front().title->text(), QString("A3 · "));
}

void PrintOrdersListTest::screenshots()
{
    installStudioPalette();
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            Column column(*session_);
            column.window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&column.window));
            const QString name = QStringLiteral("print-orders-list-%1%2").arg(language, dark ? "-dark" : "");
            testing::saveScreenshot(column.window, name);
        }
    }
}

RIRAZOVAR_QT_TEST(PrintOrdersListTest)

}  // namespace rirazovar

#include "print_orders_list_test.moc"
