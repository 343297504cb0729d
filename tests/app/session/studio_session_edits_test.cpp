#include <QApplication>
#include <QFileDialog>
#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::SessionProject;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;

namespace {

// Completions as they arrive.
struct Outcomes {
    std::vector<bool> received;
    [[nodiscard]] StudioSession::ActionCompletion add()
    {
        return [this](bool succeeded) { received.push_back(succeeded); };
    }
};

std::string readFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

void writeFile(const fs::path& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

// The names in a folder, hidden ones included.
std::vector<std::string> namesIn(const fs::path& folder)
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// A save panel that answers with a destination (or none) at once, after doing what the test asks.
struct AnsweringPanel {
    std::optional<fs::path> destination;
    std::function<void()> beforeAnswering;
    int asked = 0;
    QString suggested;
    [[nodiscard]] StudioSession::SavePanel panel()
    {
        return [this](const QString& name, std::function<void(std::optional<fs::path>)> answer) {
            ++asked;
            suggested = name;
            if (beforeAnswering)
                beforeAnswering();
            answer(destination);
        };
    }
};

}  // namespace

class StudioSessionEditsTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void runsARealRenderToSaved();
    void exportsThePrinterPDFThroughTheEngine();
    void refusesASecondActionWhileOneRuns();
    void refusesEditsWhileThePrintIsBusy();
    void reportsAFailedActionAndReloadsAllTheSame();
    void wordsTheEndOfARecalculation();
    void showsTheEnginesProgressInTheJob();
    void tellsTheCallerWhenTheSessionIsGone();
    void downloadNeedsAFileThatExists();
    void downloadReplacesTheFileAtTheDestination();
    void aFailedDownloadKeepsWhatWasThere();
    void asksWithTheSystemsSaveDialog();
    void opensTheDesignIdeasOnAProjectThatLoaded();
    void appliesTheChosenDesign();
    void publishesSuggestedGroundsOnlyWhenTheyChange();
};

void StudioSessionEditsTest::runsARealRenderToSaved()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    const JSON before = session.layout();
    session.setNotice(Notice{"Earlier", false});
    session.setNoticeUndoable(true);
    QSignalSpy layouts(&session, &StudioSession::layoutChanged);
    Outcomes outcomes;

    session.run("render", JSON::object({{"paper", "A3"}}), outcomes.add());
    QCOMPARE(session.job(), (Job{true, "Working…", std::nullopt, "render"}));
    QVERIFY(!session.canEdit());
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.job(), (Job{false, "Saved", std::nullopt, std::nullopt}));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Saved", false}));
    QVERIFY(!session.noticeUndoable());
    QCOMPARE(outcomes.received, std::vector<bool>{true});
    QCOMPARE(layouts.count(), 1);
    QCOMPARE(*session.layout()["paper"]->asString(), std::string("A3"));
    QVERIFY(session.layout()["parent"] == before["id"]);
    QVERIFY(session.hasParentLayout());
    QVERIFY(session.layout() == project.current());
    QVERIFY(session.canEdit());
}

// The real engine call hands "export-pdf" to the printer PDF export, which asks for the print first.
void StudioSessionEditsTest::exportsThePrinterPDFThroughTheEngine()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    Outcomes outcomes;

    session.run("export-pdf", JSON::object(), outcomes.add());
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(outcomes.received, std::vector<bool>{false});
    QCOMPARE(session.job().error,
             std::optional<QString>("Prepare the full-resolution print first, then export the printer PDF."));
}

void StudioSessionEditsTest::refusesASecondActionWhileOneRuns()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    engine.held = true;
    StudioSession session(project.root(), engine.call());
    Outcomes first, second;

    session.run("mosaic-style", JSON::object({{"mosaic_style", "filled"}}), first.add());
    session.run("export-pdf", JSON::object(), second.add());
    QCOMPARE(second.received, std::vector<bool>{false});
    QCOMPARE(session.job(), (Job{true, "Working…", std::nullopt, "mosaic-style"}));
    QVERIFY(!session.notice());
    engine.release();
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(first.received, std::vector<bool>{true});
    QCOMPARE(engine.calls().size(), std::size_t{1});

    // The printer PDF says what it does.
    engine.release();
    session.run("export-pdf", JSON::object());
    QCOMPARE(session.job().message, QString("Exporting printer PDF…"));
    QVERIFY(testing::waitUntilIdle(session));
}

void StudioSessionEditsTest::refusesEditsWhileThePrintIsBusy()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const struct {
        std::optional<JSON> printJob;
        bool refused;
    } cases[] = {
        {JSON::object({{"status", "queued"}}), true},     {JSON::object({{"status", "preparing"}}), true},
        {JSON::object({{"status", "waiting"}}), true},    {JSON::object({{"status", "rendering"}}), true},
        {JSON::object({{"status", "pausing"}}), true},    {JSON::object({{"status", "complete"}}), false},
        {JSON::object({{"status", "paused"}}), false},    {JSON::object({{"status", "Queued"}}), false},
        {JSON::object({{"status", JSON()}}), false},      {JSON::object({{"state", "queued"}}), false},
        {JSON::array({"queued"}), false},                 {std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::string name = c.printJob ? c.printJob->pythonCanonicalText() : "no print job";
        session.setPrintJob(c.printJob);
        session.setNotice(std::nullopt);
        QVERIFY2(session.canEdit() == !c.refused, name.c_str());
        Outcomes outcomes;
        session.run("render", JSON::object({{"paper", "A2"}}), outcomes.add());
        if (c.refused) {
            QVERIFY2(outcomes.received == std::vector<bool>{false}, name.c_str());
            QVERIFY2(session.notice() == (Notice{"Pause the print worker to edit the mosaic.", true}), name.c_str());
            QVERIFY2(!session.job().busy, name.c_str());
        } else {
            QVERIFY2(session.job().busy, name.c_str());
            QVERIFY(testing::waitUntilIdle(session));
            QVERIFY2(outcomes.received == std::vector<bool>{true}, name.c_str());
        }
    }
    QCOMPARE(engine.calls().size(), std::size_t{7});
}

void StudioSessionEditsTest::reportsAFailedActionAndReloadsAllTheSame()
{
    testing::TemporaryHome home;
    SessionProject project;
    const struct {
        const char* error;
        QString notice;
    } cases[] = {
        {"Choose A0, A2 or A3.", "Choose A0, A2 or A3."},
        {"Photos library not found: /media/anna/Photos Library.photoslibrary",
         "Rirazovar can’t find your Photos library. Connect or mount the disk that holds the library folder, then try "
         "again."},
    };
    for (const auto& c : cases) {
        FakeActions engine;
        // The engine wrote a document before it failed: the session shows the project as it is now.
        engine.body = [&project, error = std::string(c.error)](const auto&, const auto&) {
            project.setPhotoMember("photo-02", "score", 0.01);
            throw EngineError(error);
        };
        StudioSession session(project.root(), engine.call());
        session.setNoticeUndoable(true);
        Outcomes outcomes;
        session.run("render", JSON::object({{"paper", "A4"}}), outcomes.add());
        QVERIFY(testing::waitUntilIdle(session));
        QCOMPARE(session.job(), (Job{false, "Could not finish", QString(c.error), std::nullopt}));
        QCOMPARE(session.notice(), std::optional<Notice>(Notice{c.notice, true}));
        QVERIFY(!session.noticeUndoable());
        QCOMPARE(outcomes.received, std::vector<bool>{false});
        QCOMPARE(*(*session.manifest()["photos"]->asArray())[2]["score"]->asDouble(), 0.01);
    }

    // An error of another kind: its description.
    FakeActions engine;
    engine.body = [](const auto&, const auto&) { throw std::runtime_error("disk full"); };
    StudioSession session(project.root(), engine.call());
    session.run("render", JSON::object());
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.job().error, std::optional<QString>("disk full"));
}

void StudioSessionEditsTest::wordsTheEndOfARecalculation()
{
    testing::TemporaryHome home;
    SessionProject project;
    const JSON first = project.current();
    const QString fuller = " is in. Add more photos (Photo collection) for a fuller mosaic.";
    const struct {
        const char* action;
        std::optional<JSON> sourceLimited;
        JSON settings;
        QString notice;
    } cases[] = {
        {"recalculate", JSON(true), JSON::object({{"display_name", "Anna"}}), "Every photo of Anna" + fuller},
        {"recalculate", JSON(true), JSON::object({{"display_name", ""}}), "Every photo of this person" + fuller},
        {"recalculate", JSON(false), JSON::object({{"display_name", "Anna"}}), "Saved"},
        {"recalculate", JSON("true"), JSON::object({{"display_name", "Anna"}}), "Saved"},
        {"recalculate", std::nullopt, JSON::object({{"display_name", "Anna"}}), "Saved"},
        {"expand", JSON(true), JSON::object({{"display_name", "Anna"}}), "Saved"},
    };
    for (const auto& c : cases) {
        FakeActions engine;
        engine.body = [&project, &c, first](const auto&, const auto&) {
            JSON layout = first;
            if (c.sourceLimited)
                layout.set("source_limited", *c.sourceLimited);
            project.setCurrent(layout);
            project.writeSettings(c.settings);
        };
        StudioSession session(project.root(), engine.call());
        session.run(c.action, JSON::object());
        QVERIFY(testing::waitUntilIdle(session));
        QVERIFY2(session.notice() == (Notice{c.notice, false}), qPrintable(session.notice().value_or(Notice{}).text));
    }
}

void StudioSessionEditsTest::showsTheEnginesProgressInTheJob()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    auto reported = std::make_shared<QSemaphore>();
    auto goOn = std::make_shared<QSemaphore>();
    engine.body = [reported, goOn](const auto&, const StudioActions::Progress& progress) {
        progress("Drawing photo 3 of 240");
        reported->release();
        goOn->acquire();
        progress("Writing the preview…");
    };
    StudioSession session(project.root(), engine.call());
    session.run("render", JSON::object());
    QVERIFY(reported->tryAcquire(1, 10000));
    QTRY_COMPARE(session.job(), (Job{true, "Drawing photo 3 of 240", std::nullopt, "render"}));
    goOn->release();
    QVERIFY(testing::waitUntilIdle(session));
    // The last report came before the end: it does not outlive "Saved".
    QCOMPARE(session.job().message, QString("Saved"));
}

void StudioSessionEditsTest::tellsTheCallerWhenTheSessionIsGone()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    engine.held = true;
    engine.body = [](const auto&, const StudioActions::Progress& progress) { progress("Still here"); };
    auto session = std::make_unique<StudioSession>(project.root(), engine.call());
    Outcomes outcomes;
    session->run("render", JSON::object(), outcomes.add());
    session.reset();
    engine.release();
    QTRY_COMPARE(outcomes.received, std::vector<bool>{true});

    FakeActions failing;
    failing.held = true;
    failing.body = [](const auto&, const auto&) { throw EngineError("No."); };
    session = std::make_unique<StudioSession>(project.root(), failing.call());
    Outcomes failed;
    session->run("render", JSON::object(), failed.add());
    session.reset();
    failing.release();
    QTRY_COMPARE(failed.received, std::vector<bool>{false});
}

void StudioSessionEditsTest::downloadNeedsAFileThatExists()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    AnsweringPanel panel;
    session.savePanel = panel.panel();
    for (const auto& file : {std::optional<fs::path>(), std::optional<fs::path>(project.root() / "output" / "none.png")}) {
        session.setNotice(std::nullopt);
        session.setNoticeUndoable(true);
        session.download(file, "Anna-40.png");
        QCOMPARE(session.notice(), std::optional<Notice>(Notice{"That file is not ready yet.", true}));
        QVERIFY(!session.noticeUndoable());
    }
    QCOMPARE(panel.asked, 0);

    // Cancelled: nothing happens.
    const auto preview = session.localURL(*session.layout()["preview"]);
    QVERIFY(preview && fs::exists(*preview));
    session.setNotice(std::nullopt);
    session.download(preview, "Anna-40.jpg");
    QCOMPARE(panel.asked, 1);
    QCOMPARE(panel.suggested, QString("Anna-40.jpg"));
    testing::settle();
    QVERIFY(!session.notice());
}

void StudioSessionEditsTest::downloadReplacesTheFileAtTheDestination()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    const auto preview = session.localURL(*session.layout()["preview"]);
    const fs::path saved = project.outside() / "saved";
    fs::create_directories(saved);
    writeFile(saved / "Anna-40.jpg", "an earlier poster");
    AnsweringPanel panel;
    panel.destination = saved / "Anna-40.jpg";
    session.savePanel = panel.panel();

    session.download(preview, "Anna-40.jpg");
    QTRY_VERIFY(readFile(saved / "Anna-40.jpg") == readFile(*preview));
    testing::settle();
    QVERIFY(!session.notice());
    QCOMPARE(namesIn(saved), std::vector<std::string>{"Anna-40.jpg"});

    // A new file as well.
    panel.destination = saved / "new.jpg";
    session.download(preview, "new.jpg");
    QTRY_VERIFY(fs::exists(saved / "new.jpg"));
    QCOMPARE(readFile(saved / "new.jpg"), readFile(*preview));
}

void StudioSessionEditsTest::aFailedDownloadKeepsWhatWasThere()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    const fs::path saved = project.outside() / "saved";
    fs::create_directories(saved / "a folder");
    writeFile(saved / "a folder" / "inside.txt", "kept");
    writeFile(saved / "Anna-40.jpg", "an earlier poster");
    const fs::path source = project.root() / "output" / "export.jpg";

    // The file goes while the user chooses: the copy fails (tests run as root, so permissions cannot).
    AnsweringPanel panel;
    panel.destination = saved / "Anna-40.jpg";
    panel.beforeAnswering = [&source] { fs::remove(source); };
    session.savePanel = panel.panel();
    writeFile(source, "the new poster");
    session.download(source, "Anna-40.jpg");
    QTRY_VERIFY(session.notice().has_value());
    QVERIFY(session.notice()->isError);
    QVERIFY2(session.notice()->text.startsWith("The file “Anna-40.jpg” could not be saved. "),
             qPrintable(session.notice()->text));
    QCOMPARE(readFile(saved / "Anna-40.jpg"), std::string("an earlier poster"));
    QCOMPARE(namesIn(saved), (std::vector<std::string>{"Anna-40.jpg", "a folder"}));

    // A folder at the destination is never removed.
    session.setNotice(std::nullopt);
    panel.beforeAnswering = {};
    panel.destination = saved / "a folder";
    writeFile(source, "the new poster");
    session.download(source, "a folder");
    QTRY_VERIFY(session.notice().has_value());
    QVERIFY(session.notice()->isError);
    QCOMPARE(readFile(saved / "a folder" / "inside.txt"), std::string("kept"));
    QCOMPARE(namesIn(saved), (std::vector<std::string>{"Anna-40.jpg", "a folder"}));
}

void StudioSessionEditsTest::asksWithTheSystemsSaveDialog()
{
    testing::TemporaryHome home;
    testing::TemporaryFolder folder;
    std::vector<std::optional<fs::path>> answers;
    StudioSession::fileSavePanel()("Anna-40.png", [&answers](std::optional<fs::path> chosen) { answers.push_back(chosen); });
    QFileDialog* dialog = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
            dialog = found;
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptSave);
    dialog->setDirectory(QString::fromStdString(folder.path().string()));
    dialog->resize(720, 420);
    testing::saveScreenshot(*dialog, "save-panel");
    QVERIFY(answers.empty());  // it does not block: the answer comes when it closes
    static_cast<QDialog*>(dialog)->accept();
    QCOMPARE(answers.size(), std::size_t{1});
    QCOMPARE(answers[0], std::optional<fs::path>(folder.path() / "Anna-40.png"));

    StudioSession::fileSavePanel()("Anna-40.png", [&answers](std::optional<fs::path> chosen) { answers.push_back(chosen); });
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<QFileDialog*>(widget); found && found->isVisible())
            found->reject();
    QCOMPARE(answers.size(), std::size_t{2});
    QCOMPARE(answers[1], std::optional<fs::path>());
}

void StudioSessionEditsTest::opensTheDesignIdeasOnAProjectThatLoaded()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    session.openDesignChoice();
    const auto choice = session.designChoice();
    QVERIFY(choice);
    // A2: 420 × 594 mm.
    QCOMPARE(choice->aspect().portrait, 420.0 / 594.0);
    QCOMPARE(choice->aspect().landscape, 594.0 / 420.0);
    session.openDesignChoice();
    QCOMPARE(session.designChoice(), choice);

    // A paper the engine does not know keeps the default proportions.
    session.setDesignChoice(nullptr);
    project.setCurrentMember("paper", "A9");
    session.reload();
    session.openDesignChoice();
    QVERIFY(session.designChoice());
    QVERIFY(session.designChoice()->aspect() == DesignChoice::Aspect{});

    // Nothing opens while the project's documents cannot be read.
    session.setDesignChoice(nullptr);
    project.write("output/current.json", "");
    session.reload();
    session.openDesignChoice();
    QVERIFY(!session.designChoice());
}

void StudioSessionEditsTest::appliesTheChosenDesign()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    engine.held = true;
    StudioSession session(project.root(), engine.call());
    const PosterDesign classic("portrait", "ivory", std::nullopt, "classic", true, "ivory");
    const PosterDesign night("landscape", "midnight", std::nullopt, "modern", false, "midnight");
    const auto open = [&session, &classic, &night](std::optional<std::int64_t> current, std::int64_t selected) {
        session.setDesignChoice(nullptr);
        session.openDesignChoice();
        session.designChoice()->setDesigns({classic, night});
        session.designChoice()->setCurrent(current);
        session.designChoice()->setSelected(selected);
        return session.designChoice();
    };

    // The poster's own design: closed without an action.
    open(1, 1);
    session.applyDesignChoice();
    QVERIFY(!session.designChoice());
    QVERIFY(!session.job().busy);

    // No design at the selected index: nothing happens.
    auto choice = open(0, 5);
    session.applyDesignChoice();
    QCOMPARE(session.designChoice(), choice);
    QVERIFY(!choice->applying());

    // Another design: applied with the action "design", the ideas closing once it worked.
    choice = open(0, 1);
    session.applyDesignChoice();
    QVERIFY(choice->applying());
    QCOMPARE(session.job().action, std::optional<QString>("design"));
    session.applyDesignChoice();  // already applying
    engine.release();
    QVERIFY(testing::waitUntilIdle(session));
    QVERIFY(!session.designChoice());
    QCOMPARE(engine.calls().size(), std::size_t{1});
    QVERIFY(engine.calls()[0].payload == night.json());

    // None current: any selected design is applied.
    choice = open(std::nullopt, 0);
    session.applyDesignChoice();
    engine.release();
    QVERIFY(testing::waitUntilIdle(session));
    QVERIFY(!session.designChoice());
    QVERIFY(engine.calls()[1].payload == classic.json());

    // A failed apply leaves the ideas open to choose again.
    FakeActions refusing;
    refusing.body = [](const auto&, const auto&) { throw EngineError("Unknown background."); };
    session.runAction = refusing.call();
    choice = open(0, 1);
    session.applyDesignChoice();
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.designChoice(), choice);
    QVERIFY(!choice->applying());
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Unknown background.", true}));

    // Refused at once while another action runs: open, not applying.
    FakeActions holding;
    holding.held = true;
    session.runAction = holding.call();
    session.run("render", JSON::object());
    session.applyDesignChoice();
    QCOMPARE(session.designChoice(), choice);
    QVERIFY(!choice->applying());
    holding.release();
    QVERIFY(testing::waitUntilIdle(session));

    // Ideas closed and opened anew while the apply ran are left alone.
    FakeActions slow;
    slow.held = true;
    session.runAction = slow.call();
    const auto applied = open(0, 1);
    session.applyDesignChoice();
    const auto reopened = open(0, 1);
    slow.release();
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.designChoice(), reopened);
    QVERIFY(applied->applying());
}

void StudioSessionEditsTest::publishesSuggestedGroundsOnlyWhenTheyChange()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    QSignalSpy changes(&session, &StudioSession::suggestedGroundsChanged);
    auto first = session.loadSuggestedGrounds();
    auto second = session.loadSuggestedGrounds();
    QTRY_VERIFY_WITH_TIMEOUT(first.isFinished() && second.isFinished(), 60000);
    QCOMPARE(changes.count(), 1);
    QVERIFY(!session.suggestedGrounds().empty());
    // In the order of the designs that suggest them, each once.
    for (std::size_t i = 0; i < session.suggestedGrounds().size(); ++i)
        for (std::size_t j = i + 1; j < session.suggestedGrounds().size(); ++j)
            QVERIFY(!(session.suggestedGrounds()[i] == session.suggestedGrounds()[j]));

    // Designs that cannot be made suggest nothing.
    project.write("output/current.json", "{}");
    project.write("data/project.json", R"({"occasion": "far too long"})");
    session.reload();
    auto failed = session.loadSuggestedGrounds();
    QTRY_VERIFY_WITH_TIMEOUT(failed.isFinished(), 60000);
    QCOMPARE(changes.count(), 2);
    QVERIFY(session.suggestedGrounds().empty());

    // A session let go meanwhile is not told.
    auto gone = std::make_unique<StudioSession>(project.root());
    auto late = gone->loadSuggestedGrounds();
    gone.reset();
    QTRY_VERIFY_WITH_TIMEOUT(late.isFinished(), 60000);
}

RIRAZOVAR_QT_TEST(StudioSessionEditsTest)

}  // namespace rirazovar

#include "studio_session_edits_test.moc"
