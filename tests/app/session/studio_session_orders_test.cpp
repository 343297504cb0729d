#include <QDateTime>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

#include "app/session/print_orders.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/core/private_temporary.h"
#include "engine/core/random_key.h"
#include "tests/app/session/print_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/file_size_limit.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::PrintWorld;
using testing::SessionProject;

namespace {

std::string readBytes(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

std::vector<std::string> entryNames(const fs::path& folder)
{
    std::vector<std::string> names;
    std::error_code missing;
    for (const auto& entry : fs::directory_iterator(folder, missing))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

QStringList checkouts(const JSON::Array& orders)
{
    QStringList ids;
    for (const JSON& order : orders)
        ids << QString::fromStdString(stringMember(order, "checkout_id").value_or("-"));
    return ids;
}

// The failure a finished future holds, as its type and text.
template <typename T>
QString failureText(QFuture<T> future)
{
    try {
        testing::waitForFuture(future);
        future.waitForFinished();
        if constexpr (!std::is_void_v<T>)
            (void)future.result();
    } catch (const StudioSession::PrintStillPreparing&) {
        return "PrintStillPreparing";
    } catch (const std::exception& error) {
        return QString::fromUtf8(error.what());
    }
    return "-";
}

}  // namespace

class StudioSessionOrdersTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void listsTheOrdersWorthListing();
    void mergesOneRecordIntoTheFile();
    void keepsAnUnreadableFileAsideByteForByte();
    void writesNothingWhenTheFileCannotBeKeptOrWritten();
    void copiesTheUploadIntoAFolderOfItsOwn();
    void exportsThePartnerPDFOneAtATime();
    void waitsForThePrintBeforeSendingIt();
};

void StudioSessionOrdersTest::listsTheOrdersWorthListing()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    SessionProject project;
    StudioSession session(project.root(), FakeActions().call());
    const fs::path file = project.store().data() / "print-orders.json";

    // A file that is not there, not an array or not JSON lists nothing.
    for (const char* text : {static_cast<const char*>(nullptr), "{\"checkout_id\": \"co_1\", \"status\": \"paid\"}",
                             "[{\"checkout_id\": \"co_1\", \"status\": \"paid\"", "\xff\xfe", "[]"}) {
        fs::remove(file);
        if (text)
            testing::writeFile(file, text);
        QVERIFY2(session.printOrders().empty(), text ? text : "no file");
    }

    testing::writeFile(file, R"([
        {"checkout_id": "paid", "status": "paid"},
        {"checkout_id": "open", "status": "open"},
        {"checkout_id": "printing", "status": "printing"},
        {"checkout_id": "expired with an order", "status": "expired", "order_status": "cancelled"},
        {"checkout_id": "expired", "status": "expired"},
        {"checkout_id": "shipped", "status": "shipped"},
        {"checkout_id": "a status that is no text", "status": 3},
        {"checkout_id": "a null order status", "order_status": null},
        {"checkout_id": "delivered", "status": "delivered"},
        "not a record"
    ])");
    QCOMPARE(checkouts(session.printOrders()), (QStringList{"delivered", "a null order status", "shipped",
                                                            "expired with an order", "printing", "paid"}));
}

void StudioSessionOrdersTest::mergesOneRecordIntoTheFile()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    const char* const orders =
        R"([{"checkout_id": "co_1", "paper": "A2", "status": "open"}, {"paper": "50x70"}, {"checkout_id": 7, "paper": "A3"}])";
    const struct {
        const char* name;
        const char* before;  // none: no file
        JSON record;
        const char* after;
    } cases[] = {
        {"no file: a new array", nullptr, JSON::object({{"checkout_id", "co_9"}, {"status", "paid"}}),
         R"([{"checkout_id": "co_9", "status": "paid"}])"},
        {"a known checkout: changed in place, new members at the end", orders,
         JSON::object({{"status", "paid"}, {"checkout_id", "co_1"}, {"file_sent", true}}),
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "paid", "file_sent": true}, {"paper": "50x70"}, {"checkout_id": 7, "paper": "A3"}])"},
        {"no checkout id: the first record without a text one", orders, JSON::object({{"status", "paid"}}),
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "open"}, {"paper": "50x70", "status": "paid"}, {"checkout_id": 7, "paper": "A3"}])"},
        {"an unknown checkout: appended", orders, JSON::object({{"checkout_id", "co_2"}}),
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "open"}, {"paper": "50x70"}, {"checkout_id": 7, "paper": "A3"}, {"checkout_id": "co_2"}])"},
        {"no record at all changes nothing", orders, JSON("co_1"),
         R"([{"checkout_id": "co_1", "paper": "A2", "status": "open"}, {"paper": "50x70"}, {"checkout_id": 7, "paper": "A3"}])"},
    };
    for (const auto& c : cases) {
        SessionProject project;
        StudioSession session(project.root(), FakeActions().call());
        const fs::path file = project.store().data() / "print-orders.json";
        if (c.before)
            testing::writeFile(file, c.before);
        QSignalSpy changed(&session, &StudioSession::printOrdersChanged);
        session.recordPrintOrder(c.record);
        QVERIFY2(JSON::parseFile(file) == JSON::parse(c.after), c.name);
        // The one canonical text of every document.
        QCOMPARE(readBytes(file), JSON::parse(c.after).pythonFileText());
        QVERIFY2(changed.count() == 1, c.name);
    }
}

void StudioSessionOrdersTest::keepsAnUnreadableFileAsideByteForByte()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    SessionProject project;
    StudioSession session(project.root(), FakeActions().call());
    const fs::path data = project.store().data();
    const fs::path file = data / "print-orders.json";
    const std::vector<std::string> texts{"{\"checkout_id\": \"co_1\", \"status\": \"paid\"}", "[{\"checkout_id\": \"co_2\",",
                                         std::string("\x00\xff[]", 4)};
    std::vector<std::string> kept;
    for (const std::string& text : texts) {
        testing::writeFile(file, text);
        session.recordPrintOrder(JSON::object({{"checkout_id", "co_new"}}));
        QVERIFY(JSON::parseFile(file) == JSON::parse(R"([{"checkout_id": "co_new"}])"));
        // Each unreadable file lies beside it, never over one kept before.
        std::vector<std::string> aside;
        for (const auto& name : entryNames(data))
            if (name.starts_with("print-orders.unreadable-") && name.ends_with(".json"))
                aside.push_back(name);
        QCOMPARE(aside.size(), kept.size() + 1);
        for (const auto& name : aside)
            if (std::find(kept.begin(), kept.end(), name) == kept.end())
                kept.push_back(name);
        QCOMPARE(readBytes(data / kept.back()), text);
    }
    // Listing and refreshing read an unreadable file as no orders, and leave it where it is.
    testing::writeFile(file, "[1,");
    QVERIFY(session.printOrders().empty());
    QCOMPARE(readBytes(file), std::string("[1,"));
}

void StudioSessionOrdersTest::writesNothingWhenTheFileCannotBeKeptOrWritten()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    SessionProject project;
    StudioSession session(project.root(), FakeActions().call());
    const fs::path data = project.store().data();
    const fs::path file = data / "print-orders.json";
    QSignalSpy changed(&session, &StudioSession::printOrdersChanged);

    // Every name the unreadable file could be kept under is taken, for the seconds this test may take.
    testing::writeFile(file, "garbage");
    const QDateTime now = QDateTime::currentDateTime();
    for (int second = 0; second < 3; ++second) {
        const std::string stem =
            "print-orders.unreadable-" + now.addSecs(second).toString("yyyyMMdd-HHmmss").toStdString();
        for (int attempt = 1; attempt <= 100; ++attempt)
            testing::writeFile(data / (stem + (attempt == 1 ? "" : "-" + std::to_string(attempt)) + ".json"), "earlier");
    }
    try {
        session.recordPrintOrder(JSON::object({{"checkout_id", "co_1"}}));
        QFAIL("the merge was written");
    } catch (const EngineError& error) {
        QVERIFY(QString::fromStdString(error.message).startsWith("The print order could not be saved. "));
    }
    QCOMPARE(readBytes(file), std::string("garbage"));
    QCOMPARE(changed.count(), 0);

    // A file that cannot be replaced keeps its text.
    const std::string orders = R"([{"checkout_id": "co_1", "status": "open"}])";
    testing::writeFile(file, orders);
    {
        const testing::FileSizeLimit limit(8);
        QVERIFY_THROWS_EXCEPTION(EngineError,
                                 session.recordPrintOrder(JSON::object({{"checkout_id", "co_1"}, {"status", "paid"}})));
    }
    QCOMPARE(readBytes(file), orders);
    QCOMPARE(changed.count(), 0);
}

void StudioSessionOrdersTest::copiesTheUploadIntoAFolderOfItsOwn()
{
    testing::TemporaryHome home;
    testing::TemporaryFolder folder;
    const fs::path pdf = folder / "Anna-A2-Gelato.pdf";
    testing::writeFile(pdf, "%PDF-1.4 the partner's file");

    const fs::path copy = StudioSession::temporaryCopy(pdf);
    const fs::path own = copy.parent_path();
    QCOMPARE(own.parent_path(), privateTemporaryFolder());
    const std::string name = own.filename().string();
    QVERIFY(name.starts_with("rirazovar-") && looksLikeUUID(name.substr(10)));
    QCOMPARE(copy.filename().string(), std::string("Anna-A2-Gelato.pdf"));
    QCOMPARE(readBytes(copy), readBytes(pdf));
    struct stat status {};
    QCOMPARE(::stat(own.c_str(), &status), 0);
    QCOMPARE(status.st_mode & 0777, 0700u);
    // Every copy has a folder of its own.
    const fs::path second = StudioSession::temporaryCopy(pdf);
    QVERIFY(second.parent_path() != own);

    StudioSession::removeTemporaryCopy(copy);
    StudioSession::removeTemporaryCopy(second);
    QVERIFY(!fs::exists(own));
    QVERIFY(!fs::exists(second.parent_path()));
    QVERIFY(fs::exists(pdf));
    // Only a copy's own folder is ever removed.
    StudioSession::removeTemporaryCopy(pdf);
    QVERIFY(fs::exists(pdf));

    // A copy that fails leaves no folder behind.
    const auto before = entryNames(privateTemporaryFolder());
    QVERIFY_THROWS_EXCEPTION(std::filesystem::filesystem_error, (void)StudioSession::temporaryCopy(folder / "gone.pdf"));
    QCOMPARE(entryNames(privateTemporaryFolder()), before);
}

void StudioSessionOrdersTest::exportsThePartnerPDFOneAtATime()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    SessionProject project;
    StudioSession session(project.root(), FakeActions().call());
    testing::FakePartnerExport partner;
    partner.duration = std::chrono::milliseconds(50);
    session.exportPartner = partner.call();

    // Without a print there is nothing to export.
    const auto refused = session.exportPartnerPDF("gelato");
    QVERIFY(refused.isFinished());
    QCOMPARE(failureText(refused), QString("Prepare the full-resolution print first, then export the printer PDF."));
    QCOMPARE(partner.calls->load(), 0);

    project.setCurrentMember("print", "/output/r0/print-a2.png");
    session.reload();
    StudioSession other(project.root(), FakeActions().call());
    other.exportPartner = partner.call();
    std::vector<QFuture<fs::path>> exports;
    for (const char* profile : {"gelato", "prodigi", "peecho"}) {
        exports.push_back(session.exportPartnerPDF(profile));
        exports.push_back(other.exportPartnerPDF(profile));
    }
    for (auto& future : exports)
        QVERIFY(QTest::qWaitFor([&] { return future.isFinished(); }, 10000));
    QCOMPARE(exports[0].result(), project.store().output() / "r0" / "poster-gelato.pdf");
    QCOMPARE(exports[5].result(), project.store().output() / "r0" / "poster-peecho.pdf");
    // Never two at once, in the whole process.
    QCOMPARE(partner.most->load(), 1);

    // A report that names no file of the project is no print file.
    session.exportPartner = [](const JSON&, const fs::path&, const JSON&, const std::string&) {
        return JSON::object({{"partner_pdf", "/tmp/elsewhere.pdf"}});
    };
    auto elsewhere = session.exportPartnerPDF("gelato");
    QVERIFY(QTest::qWaitFor([&] { return elsewhere.isFinished(); }, 10000));
    QCOMPARE(failureText(elsewhere), QString("The print file could not be written."));
    // The export's own error reaches the caller.
    session.exportPartner = [](const JSON&, const fs::path&, const JSON&, const std::string&) -> JSON {
        throw EngineError("This print partner is not supported by this version of the app.");
    };
    auto unsupported = session.exportPartnerPDF("nobody");
    QVERIFY(QTest::qWaitFor([&] { return unsupported.isFinished(); }, 10000));
    QCOMPARE(failureText(unsupported), QString("This print partner is not supported by this version of the app."));
}

void StudioSessionOrdersTest::waitsForThePrintBeforeSendingIt()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.hold();
    SessionProject project;
    StudioSession session(project.root(), FakeActions().call());
    testing::FakePartnerExport partner;
    session.exportPartner = partner.call();

    // No print yet: the delivery starts it and ends waiting for it.
    auto first = session.sendPrintFile("co_1", "gelato");
    QVERIFY(first.isFinished());
    QCOMPARE(failureText(first), QString("PrintStillPreparing"));
    QVERIFY(StudioSession::printJobBusy(session.printJob()));
    const auto job = stringMember(*session.printJob(), "id");

    // While it is being made, a delivery starts nothing more.
    auto second = session.sendPrintFile("co_2", "gelato");
    QCOMPARE(failureText(second), QString("PrintStillPreparing"));
    QCOMPARE(stringMember(*session.printJob(), "id"), job);
    QVERIFY(session.notice() == std::nullopt);
    QCOMPARE(partner.calls->load(), 0);
}

RIRAZOVAR_QT_TEST(StudioSessionOrdersTest)

}  // namespace rirazovar

#include "studio_session_orders_test.moc"
