#include "app/shell/studio_model.h"

#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/maker/maker_model.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "tests/app/shell/scripted_builds.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using testing::makeProject;
using testing::markGathering;
using testing::person;

QString text(const std::filesystem::path& path) { return QString::fromStdString(path.string()); }

std::optional<std::filesystem::path> openProject(const StudioModel& model)
{
    if (const StudioSession* session = model.session())
        return session->project();
    return std::nullopt;
}

QVariant rememberedProjectPath() { return appSettings()->value("projectPath"); }

// Lets go of sessions the model handed to deleteLater().
void releaseSessions() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class StudioModelTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyFieldStartsAtItsInitialValue();
    void theVariableOpensAProjectAndLeavesTheRememberedOne();
    void aVariableNamingNoProjectOpensNothing();
    void theRememberedProjectOpensWhenNothingElseIsNamed();
    void aChosenProjectWinsEveryLaterStart();
    void anUnfinishedProjectNeverOpensAndGoesAtTheNextStart();
    void aRunningGatheringKeepsTheProjectsFolderAsItIs();
    void anEntryThatIsALinkGoesAsALink();
    void aCancelledPanelChangesNothing();
    void aStaleRecentEntryOnlyRefreshesTheList();
    void openingAnotherProjectLetsThePreviousSessionGo();
    void theRecentProjectsFollowTheOpenProjectsChanges();
    void aNewArtworkKeepsTheProjectToReturnTo();
    void aNewArtworkWithAccessGoesToTheChoiceOfSubject();
    void quittingStopsTheRunningWork();
    void theStepObserverPreparesTheMakerForANewSubject();

private:
    // A model over a Photos access of this test's home (no library: access is not granted).
    StudioModel& model();

    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<StudioModel> model_;
    std::filesystem::path projects_;
    std::filesystem::path elsewhere_;
    std::vector<std::optional<std::filesystem::path>> panelAnswers_;
    QStringList alerts_;
};

void StudioModelTest::init()
{
    home_.emplace();
    home_->setVariable(StudioModel::projectVariable, std::nullopt);
    installInterfaceLanguage("en");
    projects_ = projectsFolder();
    elsewhere_ = home_->path() / "Documents";
    std::filesystem::create_directories(projects_);
    std::filesystem::create_directories(elsewhere_);
    panelAnswers_.clear();
    alerts_.clear();
}

void StudioModelTest::cleanup()
{
    model_.reset();
    QVERIFY(GatheringReader::waitForAll(10000));
    testing::waitForPool();
    QCoreApplication::processEvents();
    releaseSessions();
    access_.reset();
    home_.reset();
}

StudioModel& StudioModelTest::model()
{
    if (!model_) {
        access_ = std::make_unique<PhotosAccess>();
        model_ = std::make_unique<StudioModel>(access_.get());
        model_->openPanel = [this]() -> std::optional<std::filesystem::path> {
            if (panelAnswers_.empty())
                return std::nullopt;
            auto answer = panelAnswers_.front();
            panelAnswers_.erase(panelAnswers_.begin());
            return answer;
        };
        model_->alert = [this](const QString& message, const QString& informative) { alerts_ << message << informative; };
        // A chosen subject makes a maker whose previews are done at once, and gathers nothing.
        model_->makeMaker = [](const ChosenSubject& subject, QObject* parent) {
            return new MakerModel(subject, testing::instantMakerJobs(), parent);
        };
        model_->projectBuilder = [](ProjectBuilder::Request, GatheringReader::Clock) -> ProjectBuilder::Stream {
            throw EngineError("No photos are gathered here.");
        };
    }
    return *model_;
}

void StudioModelTest::everyFieldStartsAtItsInitialValue()
{
    StudioModel& studio = model();
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QCOMPARE(studio.session(), nullptr);
    QVERIFY(studio.recent().empty());
    QCOMPARE(studio.returnProject(), std::nullopt);
    QCOMPARE(studio.firstRunStep(), StudioModel::FirstRunStep::access());
    QCOMPARE(studio.maker(), nullptr);
    QVERIFY(!studio.reportingProblem());
    QVERIFY(!studio.showingHelp());
    QVERIFY(!studio.showingPricing());
    QCOMPARE(studio.build().stage, QString("Starting…"));
    QCOMPARE(studio.build().done, 0);
    QCOMPARE(studio.build().total, 0);
    QVERIFY(studio.build().faces.empty());
    QCOMPARE(studio.buildError(), std::nullopt);
    QVERIFY(!studio.buildTask());
    QCOMPARE(studio.buildFolder(), std::nullopt);
    QVERIFY(!studio.gathering());
    QVERIFY(!studio.finishing());
    QCOMPARE(studio.chosen(), std::nullopt);
    QCOMPARE(QString(StudioModel::projectKey), QString("projectPath"));
    // Published fields announce their changes.
    QSignalSpy pricing(&studio, &StudioModel::showingPricingChanged);
    studio.setShowingPricing(true);
    studio.setShowingPricing(true);
    QCOMPARE(pricing.count(), 1);
}

void StudioModelTest::theVariableOpensAProjectAndLeavesTheRememberedOne()
{
    const auto named = makeProject(elsewhere_ / "named", "Named");
    const auto rememberedFolder = makeProject(elsewhere_ / "remembered", "Remembered");
    appSettings()->setValue("projectPath", text(rememberedFolder));
    home_->setVariable(StudioModel::projectVariable, named.string());

    StudioModel& studio = model();
    QSignalSpy phases(&studio, &StudioModel::phaseChanged);
    studio.start();
    QCOMPARE(studio.phase(), StudioModel::Phase::studio);
    QCOMPARE(openProject(studio), named);
    QCOMPARE(phases.count(), 1);
    QCOMPARE(rememberedProjectPath(), QVariant(text(rememberedFolder)));
    // Opened means remembered as a recent project, first.
    QCOMPARE(studio.recent().front().url, named);
    QCOMPARE(studio.recent().front().title, QString("Named"));
}

void StudioModelTest::aVariableNamingNoProjectOpensNothing()
{
    const auto good = makeProject(elsewhere_ / "good", "Good");
    const auto unfinished = makeProject(elsewhere_ / "unfinished", "Unfinished");
    markGathering(unfinished);
    std::filesystem::create_directories(elsewhere_ / "plain");
    appSettings()->setValue("projectPath", text(good));
    (void)model();

    for (const auto& named : {elsewhere_ / "plain", unfinished, elsewhere_ / "gone"}) {
        home_->setVariable(StudioModel::projectVariable, named.string());
        StudioModel studio(access_.get());
        studio.start();
        QVERIFY2(studio.phase() == StudioModel::Phase::noProject, named.c_str());
        QCOMPARE(rememberedProjectPath(), QVariant(text(good)));
    }
}

void StudioModelTest::theRememberedProjectOpensWhenNothingElseIsNamed()
{
    const auto remembered = makeProject(elsewhere_ / "remembered", "Remembered");
    appSettings()->setValue("projectPath", text(remembered));
    model().start();
    QCOMPARE(openProject(model()), remembered);

    // Gone since: nothing opens, and the setting keeps it.
    std::filesystem::remove_all(remembered);
    model().start();
    QCOMPARE(model().phase(), StudioModel::Phase::noProject);
    QCOMPARE(rememberedProjectPath(), QVariant(text(remembered)));
}

void StudioModelTest::aChosenProjectWinsEveryLaterStart()
{
    const auto named = makeProject(elsewhere_ / "named", "Named");
    const auto chosen = makeProject(elsewhere_ / "chosen", "Chosen");
    home_->setVariable(StudioModel::projectVariable, named.string());

    StudioModel& studio = model();
    studio.start();
    QCOMPARE(openProject(studio), named);
    panelAnswers_ = {chosen};
    studio.openProjectFolder();
    QCOMPARE(openProject(studio), chosen);
    QCOMPARE(studio.chosen(), chosen);
    QCOMPARE(rememberedProjectPath(), QVariant(text(chosen)));
    QVERIFY(alerts_.isEmpty());
    studio.start();
    QCOMPARE(openProject(studio), chosen);
    QCOMPARE(studio.recent().front().url, chosen);

    // The next run: the variable again before the remembered project.
    StudioModel nextRun(access_.get());
    nextRun.start();
    QCOMPARE(openProject(nextRun), named);
}

void StudioModelTest::anUnfinishedProjectNeverOpensAndGoesAtTheNextStart()
{
    const auto inside = makeProject(projects_ / "Anna 2026-12-14 10:00", "Anna");
    markGathering(inside);
    const auto outside = makeProject(elsewhere_ / "outside", "Outside");
    markGathering(outside);
    const auto finished = makeProject(projects_ / "finished", "Finished");

    StudioModel& studio = model();
    // Neither the panel, nor the recent menus, nor the variable open it.
    panelAnswers_ = {inside};
    studio.openProjectFolder();
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QCOMPARE(alerts_, (QStringList{"This folder is not a mosaic project.", "A project folder contains data/manifest.json."}));
    QCOMPARE(studio.chosen(), std::nullopt);
    QVERIFY(!appSettings()->contains("projectPath"));
    studio.openRecent(outside);
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    home_->setVariable(StudioModel::projectVariable, outside.string());
    QVERIFY(std::filesystem::exists(inside));

    // The next start removes the one in the projects folder, and only that.
    studio.start();
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QVERIFY(!std::filesystem::exists(inside));
    QVERIFY(std::filesystem::exists(outside / "data" / "manifest.json"));
    QVERIFY(std::filesystem::exists(finished / "data" / "manifest.json"));
    QCOMPARE(studio.recent().size(), std::size_t(1));
    QCOMPARE(studio.recent().front().url, finished);
}

void StudioModelTest::aRunningGatheringKeepsTheProjectsFolderAsItIs()
{
    const auto gathering = makeProject(projects_ / "Anna 2026-12-14 10:00", "Anna");
    markGathering(gathering);
    StudioModel& studio = model();
    studio.setGathering(StudioModel::Gathering{gathering, person("uuid-a", "Anna"), std::nullopt, 420, false, std::nullopt});
    studio.start();
    QVERIFY(std::filesystem::exists(gathering / "maker-gathering"));
    QVERIFY(studio.gathering());
    studio.setGathering(std::nullopt);
    studio.start();
    QVERIFY(!std::filesystem::exists(gathering));
}

void StudioModelTest::anEntryThatIsALinkGoesAsALink()
{
    const auto target = makeProject(elsewhere_ / "target", "Target");
    markGathering(target);
    std::filesystem::create_directory_symlink(target, projects_ / "link");
    model().start();
    QVERIFY(!std::filesystem::exists(std::filesystem::symlink_status(projects_ / "link")));
    QVERIFY(std::filesystem::exists(target / "data" / "manifest.json"));
    QVERIFY(std::filesystem::exists(target / "maker-gathering"));
}

void StudioModelTest::aCancelledPanelChangesNothing()
{
    StudioModel& studio = model();
    QSignalSpy phases(&studio, &StudioModel::phaseChanged);
    panelAnswers_ = {std::nullopt};
    studio.openProjectFolder();
    QCOMPARE(phases.count(), 0);
    QVERIFY(alerts_.isEmpty());
    QCOMPARE(studio.chosen(), std::nullopt);
}

void StudioModelTest::aStaleRecentEntryOnlyRefreshesTheList()
{
    const auto open = makeProject(elsewhere_ / "open", "Open");
    const auto stale = makeProject(elsewhere_ / "stale", "Stale");
    rememberRecentProject(stale);
    appSettings()->setValue("projectPath", text(open));
    StudioModel& studio = model();
    studio.start();
    QCOMPARE(studio.recent().size(), std::size_t(2));

    std::filesystem::remove_all(stale);
    QSignalSpy phases(&studio, &StudioModel::phaseChanged);
    studio.openRecent(stale);
    QCOMPARE(phases.count(), 0);
    QCOMPARE(openProject(studio), open);
    QCOMPARE(studio.recent().size(), std::size_t(1));
    QCOMPARE(studio.recent().front().url, open);
    QCOMPARE(studio.chosen(), std::nullopt);
}

void StudioModelTest::openingAnotherProjectLetsThePreviousSessionGo()
{
    const auto first = makeProject(elsewhere_ / "first", "First");
    const auto second = makeProject(elsewhere_ / "second", "Second");
    StudioModel& studio = model();
    studio.openRecent(first);
    QPointer<StudioSession> previous = studio.session();
    QVERIFY(previous);
    QSignalSpy closed(&studio, &StudioModel::sessionClosed);
    studio.openRecent(second);
    QCOMPARE(openProject(studio), second);
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.front().front().value<StudioSession*>(), previous.data());
    releaseSessions();
    QVERIFY(!previous);
    // Both are remembered, the last opened first.
    QCOMPARE(studio.recent().at(0).url, second);
    QCOMPARE(studio.recent().at(1).url, first);
}

void StudioModelTest::theRecentProjectsFollowTheOpenProjectsChanges()
{
    const auto other = makeProject(elsewhere_ / "other", "Anna", "30");
    const auto katie = makeProject(elsewhere_ / "katie", "Katie Rose", "40");
    rememberRecentProject(other);
    StudioModel& studio = model();
    studio.openRecent(katie);
    QCOMPARE(studio.recent().at(0).title, QString("Katie Rose · 40"));
    QSignalSpy changes(&studio, &StudioModel::recentChanged);

    // An edit writes the settings and the session reads them again.
    testing::writeFile(katie / "data" / "project.json", R"({"display_name": "Katie Rose", "occasion": "LOVE"})");
    studio.session()->reload();
    QCOMPARE(changes.count(), 1);
    QCOMPARE(studio.recent().at(0).title, QString("Katie Rose · LOVE"));
    QCOMPARE(studio.recent().at(1).title, QString("Anna · 30"));

    // A reload that changes nothing leaves the list as it is.
    studio.session()->reload();
    QCOMPARE(changes.count(), 1);

    // The session of a project no longer open changes nothing.
    QPointer<StudioSession> previous = studio.session();
    studio.openRecent(other);
    changes.clear();
    testing::writeFile(katie / "data" / "project.json", R"({"display_name": "Katie", "occasion": "41"})");
    QVERIFY(previous);
    previous->reload();
    QCOMPARE(changes.count(), 0);
    QCOMPARE(studio.recent().at(1).title, QString("Katie Rose · LOVE"));
}

void StudioModelTest::aNewArtworkKeepsTheProjectToReturnTo()
{
    const auto project = makeProject(elsewhere_ / "project", "Project");
    StudioModel& studio = model();
    QTRY_COMPARE(access_->state(), PhotosAccess::State::libraryMissing);
    studio.openRecent(project);
    QSignalSpy closed(&studio, &StudioModel::sessionClosed);
    studio.setFirstRunStep(StudioModel::FirstRunStep::people());
    // A library has appeared since the last look, but its database cannot be read.
    std::filesystem::create_directories(PhotosAccess::defaultLibraryURL() / "database");

    studio.startNewArtwork();
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QCOMPARE(studio.returnProject(), project);
    QCOMPARE(closed.count(), 1);
    // Without access to the library: its screen, and a new look at the library.
    QCOMPARE(studio.firstRunStep(), StudioModel::FirstRunStep::access());
    QTRY_COMPARE(access_->state(), PhotosAccess::State::denied);

    // Again without a project: the project to return to stays.
    studio.startNewArtwork();
    QCOMPARE(studio.returnProject(), project);
    QCOMPARE(closed.count(), 1);

    studio.returnToProject();
    QCOMPARE(openProject(studio), project);
    QCOMPARE(studio.returnProject(), std::nullopt);
    // Nothing to return to: nothing happens.
    QSignalSpy phases(&studio, &StudioModel::phaseChanged);
    studio.returnToProject();
    QCOMPARE(phases.count(), 0);
}

void StudioModelTest::aNewArtworkWithAccessGoesToTheChoiceOfSubject()
{
    testing::writeFile(PhotosAccess::defaultLibraryURL() / "database" / "Photos.sqlite", "SQLite format 3");
    StudioModel& studio = model();
    QTRY_COMPARE(access_->state(), PhotosAccess::State::granted);
    studio.startNewArtwork();
    QCOMPARE(studio.firstRunStep(), StudioModel::FirstRunStep::people());
    QCOMPARE(studio.returnProject(), std::nullopt);
}

void StudioModelTest::quittingStopsTheRunningWork()
{
    StudioModel& studio = model();
    QSignalSpy closed(&studio, &StudioModel::sessionClosed);
    int cancelled = 0;
    studio.setBuildTask(StudioModel::BuildTask{[&cancelled] { ++cancelled; }});
    studio.willTerminate();
    QCOMPARE(cancelled, 1);
    QCOMPARE(closed.count(), 0);

    studio.setBuildTask(std::nullopt);
    studio.openRecent(makeProject(elsewhere_ / "open", "Open"));
    studio.willTerminate();
    QCOMPARE(closed.count(), 1);
    QCOMPARE(closed.front().front().value<StudioSession*>(), studio.session());
    QCOMPARE(cancelled, 1);
}

void StudioModelTest::theStepObserverPreparesTheMakerForANewSubject()
{
    using Step = StudioModel::FirstRunStep;
    const Step anna = Step::occasion(person("uuid-a", "Anna"));
    const Step annaAgain = Step::occasion(person("uuid-a", "Anna"));
    const Step ben = Step::occasion(person("uuid-b", "Ben"));
    const Step annaRenamed = Step::occasion(person("uuid-a", "Anna Maria"));
    const struct {
        const char* name;
        Step previous;
        Step next;
        bool prepares;
    } cases[] = {
        {"people to occasion", Step::people(), anna, true},
        {"access to occasion", Step::access(), anna, true},
        {"building back to occasion", Step::building("Anna"), anna, true},
        {"the same subject again", anna, annaAgain, false},
        {"another subject", anna, ben, true},
        {"the subject renamed", anna, annaRenamed, true},
        {"occasion to people", anna, Step::people(), false},
        {"occasion to building", anna, Step::building("Anna"), false},
        {"access to people", Step::access(), Step::people(), false},
    };
    for (const auto& c : cases)
        QVERIFY2(StudioModel::stepPreparesMaker(c.previous, c.next) == c.prepares, c.name);

    // Steps are equal by case and payload.
    QVERIFY(anna == annaAgain);
    QVERIFY(!(anna == ben));
    QVERIFY(!(Step::building("Anna") == Step::building("Ben")));
    QCOMPARE(*anna.occasionSubject(), person("uuid-a", "Anna"));
    QCOMPARE(Step::people().occasionSubject(), nullptr);

    StudioModel& studio = model();
    QSignalSpy steps(&studio, &StudioModel::firstRunStepChanged);
    studio.setFirstRunStep(anna);
    QVERIFY(studio.maker());
    QCOMPARE(studio.maker()->subject(), person("uuid-a", "Anna"));
    studio.setFirstRunStep(annaAgain);
    QCOMPARE(steps.count(), 1);
    QCOMPARE(studio.firstRunStep(), anna);
}

RIRAZOVAR_QT_TEST(StudioModelTest)

}  // namespace rirazovar

#include "studio_model_test.moc"
