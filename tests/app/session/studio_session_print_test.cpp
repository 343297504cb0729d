#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "app/base/mac_notifications.h"
#include "app/base/studio_prefs.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/print/print_worker.h"
#include "tests/app/session/print_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::PrintWorld;
using testing::SessionProject;
using Notice = StudioSession::Notice;

namespace {

std::string readPrintBytes(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

JSON state(const std::string& status) { return JSON::object({{"id", "print-0123456789abcdef"}, {"status", status}}); }

// The notifications a session posts.
struct Posted {
    std::vector<MacNotifications::Notice> notices;
    [[nodiscard]] StudioSession::Notify notify()
    {
        return [this](const MacNotifications::Notice& notice) { notices.push_back(notice); };
    }
};

// The checkouts the shop is asked about; every request fails.
struct AskedShop {
    std::shared_ptr<std::vector<std::string>> asked = std::make_shared<std::vector<std::string>>();
    AskedShop()
    {
        StudioSession::registerShop(
            [asked = asked](const std::string& checkout, const std::shared_ptr<TaskCancellation>&) {
                asked->push_back(checkout);
                QPromise<JSON> promise;
                promise.start();
                promise.setException(std::make_exception_ptr(EngineError("offline")));
                promise.finish();
                return promise.future();
            },
            {});
    }
};

}  // namespace

class StudioSessionPrintTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void takesEachReportInTurn();
    void holdsTheComputerOnlyWhileTheJobIsBusy();
    void startsThePrintUnlessAnEditRuns();
    void preparesANewPrintAfterEveryChangeOfThePoster();
    void keepsAnEditPublishedWhileThePrintRenders();
    void tellsWhereToFollowAFoldedPrintAndAnnouncesItDone();
    void resumesTheJobOfAnEarlierRun();
    void forwardsCommandsToTheWorker();
    void savesThePrinterPDF();
};

void StudioSessionPrintTest::takesEachReportInTurn()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    AskedShop shop;
    const JSON waiting = JSON::object({{"checkout_id", "co_1"}, {"pdf_profile", "gelato"}, {"status", "paid"}});
    const JSON sent = JSON::object({{"checkout_id", "co_2"}, {"pdf_profile", "gelato"}, {"file_sent", true}});
    const JSON ownPrint = JSON::object({{"checkout_id", "co_3"}, {"status", "paid"}});
    const struct {
        const char* name;
        std::optional<JSON> before;
        std::optional<JSON> reported;
        std::vector<JSON> orders;
        const char* notice;  // none when nullptr
        bool notified;
        std::size_t asked;   // requests of the refresh that follows a completion
    } cases[] = {
        {"no job to complete, no orders", std::nullopt, state("complete"), {}, "A2 print is ready to download.", true, 0},
        {"rendering to complete, an order waits", state("rendering"), state("complete"), {waiting},
         "A2 print is ready to download.", false, 1},
        {"an order already sent", state("rendering"), state("complete"), {sent, ownPrint},
         "A2 print is ready to download.", true, 0},
        {"a job without a status", JSON::object(), state("complete"), {waiting}, "A2 print is ready to download.", false, 1},
        {"a status that is no text", JSON::object({{"status", 5}}), state("complete"), {},
         "A2 print is ready to download.", true, 0},
        {"complete again", state("complete"), state("complete"), {waiting}, nullptr, false, 0},
        {"not complete yet", state("queued"), state("rendering"), {waiting}, nullptr, false, 0},
        {"no job reported", state("complete"), std::nullopt, {waiting}, nullptr, false, 0},
    };
    for (const auto& c : cases) {
        SessionProject project;
        JSON layout = project.current();
        layout.remove("paper");  // no paper: "A2"
        project.setCurrent(layout);
        JSON(JSON::Array(c.orders.begin(), c.orders.end())).writePythonFile(project.store().data() / "print-orders.json");
        StudioSession session(project.root(), FakeActions().call());
        Posted posted;
        session.notify = posted.notify();
        session.setPrintJob(c.before);
        shop.asked->clear();

        session.receivePrintStatus(c.reported);
        // A completion reads the documents again, and with them the worker's state: here none.
        QVERIFY2(session.printJob() == (c.notice != nullptr ? std::nullopt : c.reported), c.name);
        QCOMPARE(session.notice() ? session.notice()->text : QString("-"), c.notice ? QString(c.notice) : QString("-"));
        QVERIFY2(!session.notice() || !session.notice()->isError, c.name);
        QVERIFY2(!session.noticeUndoable(), c.name);
        QVERIFY2(posted.notices.size() == (c.notified ? 1u : 0u), c.name);
        if (c.notified) {
            QCOMPARE(posted.notices[0], MacNotifications::artworkReady("Anna", QString::fromStdString(project.root().string())));
            QCOMPARE(posted.notices[0].identifier, "artwork-" + QString::fromStdString(project.root().filename().string()));
        }
        testing::settle();
        QVERIFY2(shop.asked->size() == c.asked, c.name);
    }
}

void StudioSessionPrintTest::holdsTheComputerOnlyWhileTheJobIsBusy()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    SessionProject project;
    StudioSession session(project.root(), FakeActions().call());
    QCOMPARE(world.inhibitor->begun(), std::size_t(0));

    const struct {
        std::optional<JSON> reported;
        std::size_t begun;
        bool held;
    } steps[] = {
        {state("queued"), 1, true},       {state("preparing"), 1, true}, {state("waiting"), 1, true},
        {state("pausing"), 1, true},      {state("paused"), 1, false},   {state("needs_attention"), 1, false},
        {state("rendering"), 2, true},    {std::nullopt, 2, false},      {state("queued"), 3, true},
        {JSON::object(), 3, false},       {state("rendering"), 4, true}, {state("complete"), 4, false},
    };
    for (const auto& step : steps) {
        session.receivePrintStatus(step.reported);
        const QByteArray status = QByteArray::fromStdString(testing::statusOf(step.reported));
        QVERIFY2(world.inhibitor->begun() == step.begun, status);
        QVERIFY2(session.holdsPrintActivity() == step.held, status);
        QVERIFY2(world.inhibitor->held() == (step.held ? 1u : 0u), status);
    }
    QCOMPARE(world.inhibitor->reasons().front(), QString("Preparing the print"));

    // A command leaves the activity to the reports that follow it.
    session.receivePrintStatus(state("preparing"));
    session.controlPrintWorker("pause");  // no worker: the job is cleared
    QCOMPARE(session.printJob(), std::optional<JSON>());
    QVERIFY(session.holdsPrintActivity());

    // Closing the project lets the computer go, also when reports are still on their way.
    session.stopPrintWork();
    QCOMPARE(world.inhibitor->held(), std::size_t(0));
    session.receivePrintStatus(state("queued"));
    QCOMPARE(world.inhibitor->held(), std::size_t(0));
}

void StudioSessionPrintTest::startsThePrintUnlessAnEditRuns()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.hold();
    SessionProject project;
    FakeActions engine;
    engine.held = true;
    StudioSession session(project.root(), engine.call());
    QVERIFY(session.printWorker());
    QCOMPARE(session.printJob(), std::optional<JSON>());

    // While an edit runs nothing starts and nothing is said.
    session.run("render", JSON::object());
    QVERIFY(session.job().busy);
    session.prepareFullResolutionPrint();
    QCOMPARE(session.printJob(), std::optional<JSON>());
    QCOMPARE(session.notice(), std::optional<Notice>());
    QVERIFY(!session.printWorker()->isRunning());
    engine.release();
    QVERIFY(testing::waitUntilIdle(session));

    // With the print panel open the start says nothing either; the computer is kept awake.
    QSignalSpy notices(&session, &StudioSession::noticeChanged);
    session.prepareFullResolutionPrint();
    QVERIFY(StudioSession::printJobBusy(session.printJob()));
    QCOMPARE(notices.count(), 0);
    QCOMPARE(world.inhibitor->held(), std::size_t(1));
    QVERIFY(!session.canEdit());

    // A second start while the worker runs is the worker's refusal, and the job stays.
    const auto before = session.printJob();
    session.prepareFullResolutionPrint();
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"The print worker is already running.", true}));
    QVERIFY(!session.noticeUndoable());
    QVERIFY(session.printJob() && stringMember(*session.printJob(), "id") == stringMember(*before, "id"));

    // Without a current layout the start fails with the reason.
    world.release();
    QVERIFY(testing::printJobReaches(session, "complete"));
    fs::remove(project.store().output() / "current.json");
    session.prepareFullResolutionPrint();
    QVERIFY(session.notice() && session.notice()->isError);
    QCOMPARE(testing::statusOf(session.printJob()), std::string("complete"));
}

void StudioSessionPrintTest::preparesANewPrintAfterEveryChangeOfThePoster()
{
    // Each setting of the studio, changed through the engine's own actions after a print was made: the
    // print on hand is of an earlier poster, and preparing the print makes a new one, which the layout
    // then names.
    testing::TemporaryHome home;
    PrintWorld world;
    SessionProject project;
    StudioSession session(project.root());
    QVERIFY(testing::waitUntilIdle(session));
    session.prepareFullResolutionPrint();
    QVERIFY(testing::printJobReaches(session, "complete"));
    std::string printed = stringMember(*session.printJob(), "id").value_or("");

    const auto action = [&session](const char* name, JSON payload) {
        return [&session, name, payload] { session.run(QString::fromLatin1(name), payload); };
    };
    const struct {
        const char* name;
        std::function<void()> change;
    } changes[] = {
        {"lettering", action("render", JSON::object({{"text_style", "modern"}}))},
        {"name size", action("render", JSON::object({{"text_scale", JSON::fromDouble(1.3)}}))},
        {"caption style", action("render", JSON::object({{"caption_style", "capitals"}}))},
        {"palette", action("render", JSON::object({{"palette", "midnight"}}))},
        {"own background colour", action("render", JSON::object({{"background", "#9FC5E8"}}))},
        {"number background", action("render", JSON::object({{"show_number_background", false}}))},
        {"open grid", action("mosaic-style", JSON::object({{"style", "open"}}))},
        {"number of photos", action("render", JSON::object({{"count", JSON::fromInt(20)}}))},
        {"name", action("settings", JSON::object({{"display_name", "Anna Maria"}}))},
        {"paper", action("render", JSON::object({{"paper", "A3"}}))},
        {"orientation", action("render", JSON::object({{"orientation", "portrait"}}))},
        {"photo removed", [&session] { session.removePhoto(*session.photoID(0)); }},
        {"photo pinned to a tile",
         [&session] {
             session.setSelectedSlot(1);
             session.replaceSelectedTile(std::nullopt);
         }},
    };
    for (const auto& c : changes) {
        const JSON before = session.layout();
        c.change();
        QVERIFY2(testing::waitUntilIdle(session), c.name);
        QVERIFY2(!session.job().error, qPrintable(QString::fromLatin1(c.name) + ": " + session.job().error.value_or("")));
        QVERIFY2(!(session.layout() == before), c.name);
        QVERIFY2(!session.localURL(memberOrNull(session.layout(), "print")), c.name);
        QVERIFY2(session.printJobOutOfDate(), c.name);

        session.prepareFullResolutionPrint();
        const std::string started = stringMember(*session.printJob(), "id").value_or("");
        QVERIFY2(started != printed, c.name);
        QVERIFY2(testing::printJobReaches(session, "complete"), c.name);
        QVERIFY2(session.localURL(memberOrNull(session.layout(), "print")), c.name);
        QVERIFY2(!session.printJobOutOfDate(), c.name);
        printed = started;
    }
    QCOMPARE(world.renders(), 1 + static_cast<int>(std::size(changes)));
}

void StudioSessionPrintTest::keepsAnEditPublishedWhileThePrintRenders()
{
    // The print of the light-blue poster renders (the whole print, as the project's worker makes it)
    // while the poster is made white: the white poster stays, in the project's files and in the
    // session, and the light-blue print is in its own run, of an earlier poster.
    testing::TemporaryHome home;
    PrintWorld world;
    world.renderAsTheProject();
    SessionProject project;
    StudioSession session(project.root());
    QVERIFY(testing::waitUntilIdle(session));
    const auto background = [](const JSON& layout) { return stringMember(layout, "background").value_or("none"); };
    // A3, the smallest print there is.
    session.run(QStringLiteral("render"), JSON::object({{"background", "#9FC5E8"}, {"paper", "A3"}}));
    QVERIFY(testing::waitUntilIdle(session) && !session.job().error);
    QCOMPARE(background(session.layout()), std::string("#9fc5e8"));

    world.holdRenders();
    session.prepareFullResolutionPrint();
    QVERIFY(world.renderHeld());
    const std::string job = stringMember(*session.printJob(), "id").value_or("");
    const StudioSession::ActionRequest edit{project.store(), session.assets(), "render",
                                            JSON::object({{"background", "#FFFFFF"}})};
    StudioSession::studioActionsCall()(edit, [](const std::string&) {});
    const JSON white = project.current();
    QCOMPARE(background(white), std::string("#ffffff"));

    world.releaseRenders();
    QVERIFY(testing::printJobReaches(session, "complete", 120000));
    QCOMPARE(project.current(), white);
    QCOMPARE(session.layout(), white);
    QVERIFY(session.printJobOutOfDate());
    const JSON printed = JSON::parseFile(project.store().output() / job / "layout.json");
    QCOMPARE(background(printed), std::string("#9fc5e8"));
    QVERIFY(fs::is_regular_file(project.store().output() / job / "print-a3.png"));
}

void StudioSessionPrintTest::tellsWhereToFollowAFoldedPrintAndAnnouncesItDone()
{
    testing::TemporaryHome home;
    PrintWorld world;
    const struct {
        const char* name;
        std::optional<std::string> paper;
        std::optional<QString> folded;
        const char* starting;  // none when nullptr
        const char* done;
    } cases[] = {
        {"folded, 50x70", "50x70", "1", "Preparing the 50 × 70 cm print. Follow it under Printing on the Fine-tune step.",
         "50x70 print is ready to download."},
        {"folded, no paper", std::nullopt, "1", "Preparing the A2 print. Follow it under Printing on the Fine-tune step.",
         "A2 print is ready to download."},
        {"open", "50x70", "0", nullptr, "50x70 print is ready to download."},
        {"any other value", "US18x24", std::nullopt, nullptr, "US18x24 print is ready to download."},
    };
    for (const auto& c : cases) {
        setStudioPref("studio.workerCollapsed", c.folded.value_or("x"));
        SessionProject project;
        JSON layout = project.current();
        if (c.paper)
            layout.set("paper", *c.paper);
        else
            layout.remove("paper");
        project.setCurrent(layout);
        world.hold();
        StudioSession session(project.root(), FakeActions().call());
        Posted posted;
        session.notify = posted.notify();

        session.prepareFullResolutionPrint();
        QCOMPARE(session.notice() ? session.notice()->text : QString("-"), c.starting ? QString(c.starting) : QString("-"));
        QVERIFY2(!session.notice() || !session.notice()->isError, c.name);

        // The completion names the paper as stored, and the layout then names the print.
        world.release();
        QVERIFY2(testing::printJobReaches(session, "complete"), c.name);
        QCOMPARE(session.notice(), std::optional<Notice>(Notice{c.done, false}));
        QVERIFY2(session.localURL(memberOrNull(session.layout(), "print")), c.name);
        QVERIFY2(posted.notices.size() == 1, c.name);
        QCOMPARE(world.inhibitor->held(), std::size_t(0));
        // A start of the finished print says nothing: it is complete at once.
        session.setNotice(std::nullopt);
        session.prepareFullResolutionPrint();
        QCOMPARE(testing::statusOf(session.printJob()), std::string("complete"));
        QCOMPARE(session.notice(), std::optional<Notice>());
    }
}

void StudioSessionPrintTest::resumesTheJobOfAnEarlierRun()
{
    testing::TemporaryHome home;
    PrintWorld world;
    SessionProject project;
    world.hold();
    {
        StudioSession first(project.root(), FakeActions().call());
        first.prepareFullResolutionPrint();
        QVERIFY(testing::printJobReaches(first, "preparing"));
        // The project closes: the worker keeps its progress for the next opening.
        first.stopPrintWork();
        QVERIFY(!first.printWorker()->isRunning());
        QCOMPARE(world.inhibitor->held(), std::size_t(0));
    }
    testing::settle();
    QCOMPARE(world.inhibitor->held(), std::size_t(0));

    // Opening again resumes it at once, keeps the computer awake, and announces its end.
    StudioSession second(project.root(), FakeActions().call());
    Posted posted;
    second.notify = posted.notify();
    QVERIFY(StudioSession::printJobBusy(second.printJob()));
    QVERIFY(second.holdsPrintActivity());
    world.release();
    QVERIFY(testing::printJobReaches(second, "complete"));
    QCOMPARE(second.notice(), std::optional<Notice>(Notice{"A2 print is ready to download.", false}));
    QCOMPARE(posted.notices.size(), std::size_t(1));
    QVERIFY(!second.holdsPrintActivity());

    // The next opening finds the print complete: no notice, no notification.
    StudioSession third(project.root(), FakeActions().call());
    Posted again;
    third.notify = again.notify();
    QCOMPARE(testing::statusOf(third.printJob()), std::string("complete"));
    testing::settle();
    QCOMPARE(third.notice(), std::optional<Notice>());
    QVERIFY(again.notices.empty());
}

void StudioSessionPrintTest::forwardsCommandsToTheWorker()
{
    testing::TemporaryHome home;
    PrintWorld world;
    SessionProject project;
    world.hold();
    StudioSession session(project.root(), FakeActions().call());

    // No job yet: the worker's refusal, and the job stays none.
    session.controlPrintWorker("pause");
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Prepare a print first.", true}));
    QCOMPARE(session.printJob(), std::optional<JSON>());

    session.prepareFullResolutionPrint();
    QVERIFY(testing::printJobReaches(session, "preparing"));
    session.controlPrintWorker("pause");
    QCOMPARE(testing::statusOf(session.printJob()), std::string("pausing"));
    QVERIFY(testing::printJobReaches(session, "paused"));
    QVERIFY(!session.holdsPrintActivity());
    world.release();
    session.controlPrintWorker("resume");
    QVERIFY(StudioSession::printJobBusy(session.printJob()));
    QVERIFY(testing::printJobReaches(session, "complete"));

    // Without a worker a command clears the job.
    world.withoutWorker();
    StudioSession bare(project.root(), FakeActions().call());
    bare.setPrintJob(state("paused"));
    bare.controlPrintWorker("resume");
    QCOMPARE(bare.printJob(), std::optional<JSON>());
    QCOMPARE(bare.notice(), std::optional<Notice>());
}

void StudioSessionPrintTest::savesThePrinterPDF()
{
    testing::TemporaryHome home;
    PrintWorld world;
    world.withoutWorker();
    testing::TemporaryFolder saved;
    const struct {
        const char* name;
        bool earlier;          // the layout names a printer PDF already
        bool paper;            // the layout has a paper
        bool exportFails;
        int exports;           // "export-pdf" runs
        bool asked;            // the save panel is asked
    } cases[] = {
        {"an earlier export", true, true, false, 0, true},
        {"no earlier export", false, true, false, 1, true},
        {"no earlier export, no paper", false, false, false, 1, true},
        {"a failed export", false, true, true, 1, false},
    };
    for (const auto& c : cases) {
        SessionProject project;
        const fs::path pdf = project.store().output() / "r0" / "poster-printer.pdf";
        JSON layout = project.current();
        if (c.paper)
            layout.set("paper", "50x70");
        else
            layout.remove("paper");
        if (c.earlier) {
            testing::writeFile(pdf, "%PDF earlier");
            layout.set("printer_pdf", "/output/r0/poster-printer.pdf");
        }
        project.setCurrent(layout);
        FakeActions engine;
        engine.body = [&c, &project](const StudioSession::ActionRequest& request, const StudioActions::Progress&) {
            if (c.exportFails)
                throw EngineError("The PDF check failed.");
            testing::writeFile(request.store.output() / "r0" / "poster-printer.pdf", "%PDF exported");
            project.setCurrentMember("printer_pdf", "/output/r0/poster-printer.pdf");
        };
        StudioSession session(project.root(), engine.call());
        int asked = 0;
        QString suggested;
        const fs::path destination = saved / (std::string(c.name) + ".pdf");
        session.savePanel = [&](const QString& name, std::function<void(std::optional<fs::path>)> answer) {
            ++asked;
            suggested = name;
            answer(destination);
        };

        session.downloadPrinterPDF();
        QVERIFY(testing::waitUntilIdle(session));
        testing::settle();
        QVERIFY2(engine.calls().size() == static_cast<std::size_t>(c.exports), c.name);
        if (c.exports > 0) {
            QCOMPARE(engine.calls()[0].action, std::string("export-pdf"));
            QVERIFY(engine.calls()[0].payload == JSON::object());
        }
        QVERIFY2((asked == 1) == c.asked, c.name);
        if (!c.asked) {
            QCOMPARE(session.notice(), std::optional<Notice>(Notice{"The PDF check failed.", true}));
            continue;
        }
        QCOMPARE(suggested, session.posterSlug() + (c.paper ? "-50x70" : "-A2") + "-printer-300dpi.pdf");
        QVERIFY2(QTest::qWaitFor([&] { return fs::exists(destination); }, 5000), c.name);
        QCOMPARE(readPrintBytes(destination), std::string(c.earlier ? "%PDF earlier" : "%PDF exported"));
    }
}

RIRAZOVAR_QT_TEST(StudioSessionPrintTest)

}  // namespace rirazovar

#include "studio_session_print_test.moc"
