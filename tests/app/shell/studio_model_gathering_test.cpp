#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <thread>
#include <cstdlib>
#include <ctime>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/maker/maker_model.h"
#include "app/session/studio_session.h"
#include "app/shell/new_project.h"
#include "app/shell/studio_model.h"
#include "engine/core/json.h"
#include "tests/app/shell/scripted_builds.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/import_library.h"

namespace rirazovar {

namespace {

using Clock = std::chrono::system_clock;
using Step = StudioModel::FirstRunStep;
using testing::Event;
using testing::ScriptedBuilds;
using testing::person;

// 2025-03-01 12:00:30 UTC: every gathering of these tests begins in the same minute.
Clock::time_point gatheringNoon() { return Clock::time_point(std::chrono::seconds(1740830430)); }

std::optional<std::filesystem::path> openedProject(const StudioModel& model)
{
    if (const StudioSession* session = model.session())
        return session->project();
    return std::nullopt;
}

const char* const tooFewPhotos = "At least 20 available photos are needed for the mosaic.";

}  // namespace

class StudioModelGatheringTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void choosingASubjectGathersBeforeTheFirstQuestion();
    void theGatheringServesWhileItGathersEnough();
    void aGatheringThatFoundEveryPhotoServesAnyPaper();
    void aYearPosterGathersItsYearOnlyWhenAsked();
    void everyPhotoEventShowsItsFace();
    void finishingBeforeTheGatheringEndsBuildsWhenItEnds();
    void finishingAfterTheGatheringEndedBuildsAtOnce();
    void aFailedBuildKeepsTheBuildingScreenAndRetriesWithoutGathering();
    void aFailedGatheringGathersAgainWhenFinishing();
    void goingBackDuringTheFinalBuildOpensNothing();
    void aStaleEventChangesNothing();
    void twoGatheringsInTheSameMinuteKeepApart();
    void aStoppingBuilderNeverTouchesTheNextGatheringsFolder();
    void quittingLeavesNoGatheringBehind();
    void theMakersRequestsReachTheModel();
    void openingAnotherProjectDropsTheMaker();
    void leavingDuringTheFinalBuildRemovesTheFolderAfterIt();
    void aNewProjectIsGatheredBuiltAndOpened();
    void quittingWhileTheBuilderGathersRemovesTheFolder();

private:
    // A model that plays builds back, with previews done at once and final builds held.
    StudioModel& model();
    [[nodiscard]] std::filesystem::path folder(const char* name) const { return projects_ / name; }
    // The library of the end-to-end tests, as the Photos library in use.
    testing::ImportLibrary realLibrary(std::int64_t photos);

    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<ScriptedBuilds> builds_;
    std::unique_ptr<testing::HeldFinalBuilds> finals_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<StudioModel> model_;
    std::filesystem::path projects_;
};

void StudioModelGatheringTest::init()
{
    home_.emplace();
    home_->setVariable(StudioModel::projectVariable, std::nullopt);
    home_->setVariable("TZ", "UTC");
    tzset();
    installInterfaceLanguage("en");
    projects_ = projectsFolder();
    builds_ = std::make_unique<ScriptedBuilds>();
    finals_ = std::make_unique<testing::HeldFinalBuilds>();
}

void StudioModelGatheringTest::cleanup()
{
    model_.reset();
    finals_.reset();
    testing::waitForPool();
    builds_.reset();
    QVERIFY(GatheringReader::waitForAll(30000));
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    access_.reset();
    home_.reset();
    tzset();
}

StudioModel& StudioModelGatheringTest::model()
{
    if (!model_) {
        access_ = std::make_unique<PhotosAccess>();
        model_ = std::make_unique<StudioModel>(access_.get());
        model_->projectBuilder = builds_->builder();
        model_->clock = gatheringNoon;
        model_->makeMaker = [](const ChosenSubject& subject, QObject* parent) {
            return new MakerModel(subject, testing::instantMakerJobs("#3a5f7d"), parent);
        };
        model_->firstPoster = finals_->work();
    }
    return *model_;
}

testing::ImportLibrary StudioModelGatheringTest::realLibrary(std::int64_t photos)
{
    testing::ImportLibrary::Setup setup;
    setup.photos = photos;
    setup.previewWidth = 160;
    setup.previewHeight = 120;
    const auto library = testing::ImportLibrary::write(home_->path() / "Pictures", setup);
    appSettings()->setValue("photosLibraryPath", QString::fromStdString(library.folder.string()));
    return library;
}

void StudioModelGatheringTest::choosingASubjectGathersBeforeTheFirstQuestion()
{
    StudioModel& studio = model();
    QSignalSpy makers(&studio, &StudioModel::makerChanged);
    const ChosenSubject anna = person("P-A", "Anna");
    studio.setFirstRunStep(Step::occasion(anna));

    MakerModel* maker = studio.maker();
    QVERIFY(maker);
    QCOMPARE(makers.count(), 1);
    QCOMPARE(maker->subject(), anna);
    QCOMPARE(maker->step(), MakerStep::occasion);
    // Before any question is answered, the folder and its marker are there.
    const auto annas = folder("Anna 2025-03-01 12:00");
    QVERIFY(std::filesystem::exists(annas / "maker-gathering"));
    QCOMPARE(studio.buildFolder(), annas);
    QVERIFY(studio.buildTask());
    const auto limit = maker->choices().gatherLimit();
    QCOMPARE(studio.gathering(), std::optional(StudioModel::Gathering{annas, anna, std::nullopt, limit, false, std::nullopt}));
    QCOMPARE(studio.build().stage, QString("Starting…"));
    QCOMPARE(studio.buildError(), std::nullopt);

    QTRY_COMPARE(builds_->count(), std::size_t(1));
    const auto request = builds_->request(0);
    QCOMPARE(request.project, annas);
    QCOMPARE(request.library, access_->library());
    QCOMPARE(request.assets, bundleContentsURL() / "Resources" / "app" / "assets");
    QCOMPARE(request.personUUID, std::string("P-A"));
    QVERIFY(!request.subject);
    QCOMPARE(request.displayName, std::optional<std::string>("Anna"));
    QCOMPARE(request.occasion, std::optional(maker->choices().occasionWord()));
    QCOMPARE(request.limit, limit);
    QCOMPARE(request.paper, maker->choices().paper);
    QCOMPARE(request.occasionKind, std::optional<std::string>("birthday"));
    QVERIFY(request.removeProjectOnCancel);

    // Names that cannot be a folder's as they are, and two people.
    const ChosenSubject parents{Subject(Subject::People{{"P-M", "P-D"}, false}), "Mum/Dad: ours", 80, std::nullopt};
    studio.setFirstRunStep(Step::occasion(parents));
    QCOMPARE(studio.maker(), maker);
    const auto theirs = folder("Mum-Dad- ours 2025-03-01 12:00");
    QVERIFY(std::filesystem::exists(theirs / "maker-gathering"));
    // The first gathering's builder removes its folder as it stops.
    QTRY_VERIFY(!std::filesystem::exists(annas));
    QTRY_COMPARE(builds_->count(), std::size_t(2));
    QCOMPARE(builds_->request(1).personUUID, std::string("P-M"));
    QCOMPARE(builds_->request(1).subject, std::optional(parents.subject));

    studio.setFirstRunStep(Step::occasion(person("P-X", "")));
    QVERIFY(std::filesystem::exists(folder("Rirazovar 2025-03-01 12:00") / "maker-gathering"));
    QTRY_VERIFY(builds_->count() == 3 && builds_->cancelled(1));
}

void StudioModelGatheringTest::theGatheringServesWhileItGathersEnough()
{
    StudioModel& studio = model();
    const ChosenSubject anna = person("P-A", "Anna");
    studio.setFirstRunStep(Step::occasion(anna));
    MakerModel& maker = *studio.maker();
    const auto first = *studio.gathering();
    QTRY_COMPARE(builds_->count(), std::size_t(1));

    // Moving on, a paper needing fewer photos, and the same subject chosen again keep it.
    maker.move(MakerStep::name);
    maker.changeChoices([](MakerChoices& choices) { choices.paper = "A3"; });
    QVERIFY(maker.choices().gatherLimit() <= first.limit);
    maker.move(MakerStep::size);
    maker.back();
    studio.setFirstRunStep(Step::people());
    studio.setFirstRunStep(Step::occasion(anna));
    QCOMPARE(studio.gathering(), std::optional(first));
    QTest::qWait(50);
    QCOMPARE(builds_->count(), std::size_t(1));
    QVERIFY(!builds_->cancelled(0));

    // A paper that needs more photos gathers again, in the freed folder.
    maker.changeChoices([](MakerChoices& choices) { choices.paper = "A0"; });
    const auto more = maker.choices().gatherLimit();
    QVERIFY(more > first.limit);
    maker.move(MakerStep::size);
    QCOMPARE(studio.gathering()->limit, more);
    QVERIFY(!studio.gathering()->done);
    QTRY_VERIFY(builds_->count() == 2 && builds_->cancelled(0));
    QCOMPARE(builds_->request(1).limit, more);

    // Back to the smaller paper: the larger gathering serves.
    maker.changeChoices([](MakerChoices& choices) { choices.paper = "50x70"; });
    maker.move(MakerStep::look);
    QCOMPARE(studio.gathering()->limit, more);
    // So does a finished one, done or not playing no part.
    builds_->finish(1);
    QTRY_VERIFY(studio.gathering()->done);
    maker.move(MakerStep::lettering);
    QVERIFY(studio.gathering()->done);
    QTest::qWait(50);
    QCOMPARE(builds_->count(), std::size_t(2));
}

void StudioModelGatheringTest::aGatheringThatFoundEveryPhotoServesAnyPaper()
{
    const struct {
        const char* name;
        std::int64_t fewer;  // how many fewer photos the gathering found than its limit
        bool finished;
        bool servesLarger;
    } cases[] = {
        {"found fewer, finished", 15, true, true},
        {"found fewer, still gathering", 1, false, true},
        {"found as many as it may", 0, true, false},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const auto& c = cases[i];
        StudioModel& studio = model();
        studio.setFirstRunStep(Step::occasion(person("P-K", "Katie")));
        MakerModel& maker = *studio.maker();
        const auto first = *studio.gathering();
        QTRY_COMPARE(builds_->count(), std::size_t(1));
        const std::int64_t found = first.limit - c.fewer;
        builds_->play(0, {Event{Event::Photo{"P1", 1, found}}});
        QTRY_COMPARE(studio.gathering()->found, std::optional(found));
        if (c.finished) {
            builds_->finish(0);
            QTRY_VERIFY2(studio.gathering()->done, c.name);
        }

        // A paper that needs more photos than the gathering's limit.
        maker.move(MakerStep::name);
        maker.changeChoices([](MakerChoices& choices) { choices.paper = "A0"; });
        QVERIFY2(maker.choices().gatherLimit() > first.limit, c.name);
        maker.move(MakerStep::size);
        QTest::qWait(50);
        if (c.servesLarger) {
            QVERIFY2(studio.gathering()->folder == first.folder && studio.gathering()->limit == first.limit, c.name);
            QVERIFY2(studio.gathering()->done == c.finished, c.name);
            QVERIFY2(builds_->count() == 1 && !builds_->cancelled(0), c.name);
        } else {
            QVERIFY2(studio.gathering()->limit == maker.choices().gatherLimit() && !studio.gathering()->done, c.name);
            QVERIFY2(!studio.gathering()->found, c.name);
            QTRY_VERIFY2(builds_->count() == 2, c.name);
        }
        // Back to a smaller paper: whatever was gathered serves.
        const auto kept = *studio.gathering();
        maker.changeChoices([](MakerChoices& choices) { choices.paper = "A3"; });
        maker.move(MakerStep::look);
        QCOMPARE(studio.gathering()->folder, kept.folder);
        QCOMPARE(builds_->count(), c.servesLarger ? std::size_t(1) : std::size_t(2));

        // The next case starts from a new model and new builds.
        cleanup();
        init();
    }
}

void StudioModelGatheringTest::aYearPosterGathersItsYearOnlyWhenAsked()
{
    StudioModel& studio = model();
    const ChosenSubject summer{Subject(Subject::Album{"A-1", "Summer"}), "Summer", 300, "2019"};
    studio.setFirstRunStep(Step::occasion(summer));
    MakerModel& maker = *studio.maker();
    QCOMPARE(maker.choices().kind, MakerKind::year);
    QCOMPARE(studio.gathering()->photoYear, std::optional<std::int64_t>(2019));
    QTRY_COMPARE(builds_->count(), std::size_t(1));
    QCOMPARE(builds_->request(0).photoYear, std::optional<std::int64_t>(2019));
    QCOMPARE(builds_->request(0).personUUID, std::string());
    QCOMPARE(builds_->request(0).subject, std::optional(summer.subject));

    // Every year's photos: another gathering, without a year.
    maker.changeChoices([](MakerChoices& choices) { choices.onlyThatYear = false; });
    maker.move(MakerStep::name);
    QCOMPARE(studio.gathering()->photoYear, std::nullopt);
    QTRY_COMPARE(builds_->count(), std::size_t(2));
    QCOMPARE(builds_->request(1).photoYear, std::nullopt);

    // That year only again, but the occasion names no year: still none, so the gathering serves.
    maker.changeChoices([](MakerChoices& choices) {
        choices.onlyThatYear = true;
        choices.occasion = "SUN";
    });
    maker.move(MakerStep::size);
    QCOMPARE(studio.gathering()->photoYear, std::nullopt);
    QTest::qWait(50);
    QCOMPARE(builds_->count(), std::size_t(2));
}

void StudioModelGatheringTest::everyPhotoEventShowsItsFace()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    const auto annas = *studio.buildFolder();
    ScriptedBuilds::writeThumbnail(annas, "P1");
    ScriptedBuilds::writeThumbnail(annas, "P4");
    builds_->play(0, {Event{Event::Stage{"Reading the photos and which previews are on this computer…"}},
                      Event{Event::Photo{"P1", 1, 4}}, Event{Event::Photo{"P2", 2, 4}},
                      Event{Event::Photo{std::nullopt, 3, 4}}, Event{Event::Photo{"P4", 4, 4}}});
    QTRY_COMPARE(studio.build().done, 4);
    QCOMPARE(studio.build().total, 4);
    QCOMPARE(studio.build().stage, QString("Preparing photos and finding faces…"));
    QCOMPARE(studio.build().faces.size(), std::size_t(2));
    QCOMPARE(studio.build().faces[0].id, QString("P1"));
    QCOMPARE(studio.build().faces[1].id, QString("P4"));
    QCOMPARE(studio.build().faces[1].image.size(), QSize(8, 6));

    builds_->play(0, {Event{Event::Stage{"Setting aside near-duplicate frames…"}}});
    QTRY_COMPARE(studio.build().stage, QString("Setting aside near-duplicate frames…"));
    QCOMPARE(studio.build().faces.size(), std::size_t(2));
    QCOMPARE(studio.build().done, 4);
}

void StudioModelGatheringTest::finishingBeforeTheGatheringEndsBuildsWhenItEnds()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    MakerModel& maker = *studio.maker();
    const auto annas = *studio.buildFolder();
    maker.changeChoices([](MakerChoices& choices) {
        choices.name = " Anna Berg ";
        choices.footer = "Summer 2025";
    });
    // Next on the last step hands over.
    maker.go(MakerStep::caption);
    maker.next();
    QVERIFY(studio.finishing());
    QCOMPARE(studio.firstRunStep(), Step::building("Anna Berg"));
    QTest::qWait(50);
    QVERIFY(finals_->started().empty());

    builds_->finish(0);
    QTRY_COMPARE(finals_->started().size(), std::size_t(1));
    QVERIFY(studio.gathering()->done);
    QCOMPARE(maker.previews().project(), annas);
    QCOMPARE(studio.build().stage, QString("Arranging the mosaic…"));
    const FirstPoster poster = finals_->started().front();
    QCOMPARE(poster.folder, annas);
    QCOMPARE(poster.assets, bundleContentsURL() / "Resources" / "app" / "assets");
    QVERIFY(poster.choices == maker.choices());
    QCOMPARE(poster.posterName, std::string("Anna Berg"));
    QCOMPARE(poster.captionText, maker.captionText());

    QSignalSpy makers(&studio, &StudioModel::makerChanged);
    finals_->release();
    QTRY_COMPARE(studio.phase(), StudioModel::Phase::studio);
    QCOMPARE(openedProject(studio), annas);
    QCOMPARE(appSettings()->value("projectPath"), QVariant(QString::fromStdString(annas.string())));
    QCOMPARE(studio.maker(), nullptr);
    QCOMPARE(makers.count(), 1);
    QVERIFY(!studio.gathering());
    QCOMPARE(studio.buildFolder(), std::nullopt);
    QVERIFY(!studio.finishing());
    QCOMPARE(studio.firstRunStep(), Step::access());
    QVERIFY(!std::filesystem::exists(annas / "maker-gathering"));
    QCOMPARE(studio.recent().front().url, annas);
}

void StudioModelGatheringTest::finishingAfterTheGatheringEndedBuildsAtOnce()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    builds_->finish(0);
    QTRY_VERIFY(studio.gathering()->done);
    QVERIFY(!studio.buildTask());
    QCOMPARE(studio.maker()->previews().project(), studio.buildFolder());

    studio.finishMaker();
    QTRY_COMPARE(finals_->started().size(), std::size_t(1));
    QCOMPARE(builds_->count(), std::size_t(1));
    finals_->release();
    QTRY_COMPARE(studio.phase(), StudioModel::Phase::studio);
}

void StudioModelGatheringTest::aFailedBuildKeepsTheBuildingScreenAndRetriesWithoutGathering()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    const auto annas = *studio.buildFolder();
    builds_->finish(0);
    QTRY_VERIFY(studio.gathering()->done);
    studio.finishMaker();
    finals_->release(tooFewPhotos);
    QTRY_COMPARE(studio.buildError(), std::optional<QString>(tooFewPhotos));
    QVERIFY(studio.finishing());
    QCOMPARE(studio.firstRunStep(), Step::building("Anna"));
    QVERIFY(studio.gathering()->done);
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QVERIFY(std::filesystem::exists(annas / "maker-gathering"));

    // The retry builds from the same photos.
    studio.finishMaker();
    QCOMPARE(studio.buildError(), std::nullopt);
    QTRY_COMPARE(finals_->started().size(), std::size_t(2));
    QCOMPARE(finals_->started().back().folder, annas);
    QCOMPARE(builds_->count(), std::size_t(1));
    finals_->release();
    QTRY_COMPARE(openedProject(studio), std::optional(annas));
}

void StudioModelGatheringTest::aFailedGatheringGathersAgainWhenFinishing()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    MakerModel& maker = *studio.maker();
    const auto annas = *studio.buildFolder();
    ScriptedBuilds::writeThumbnail(annas, "P1");
    builds_->play(0, {Event{Event::Photo{"P1", 1, 30}}});
    builds_->fail(0, "Only 1 usable photos found; need at least 20.");
    QTRY_COMPARE(studio.buildError(), std::optional<QString>("Only 1 usable photos found; need at least 20."));
    QVERIFY(!studio.buildTask());
    QVERIFY(!studio.gathering()->done);

    // The maker goes on with the failed gathering in place.
    maker.move(MakerStep::name);
    QCOMPARE(studio.buildFolder(), annas);
    QVERIFY(studio.buildError());

    studio.finishMaker();
    // Its builder has ended: the folder went at once, and the new gathering took the name.
    QTRY_COMPARE(builds_->count(), std::size_t(2));
    QCOMPARE(studio.buildFolder(), annas);
    QCOMPARE(studio.buildError(), std::nullopt);
    QVERIFY(studio.buildTask());
    QVERIFY(studio.finishing());
    QVERIFY(!std::filesystem::exists(annas / "data"));
    QVERIFY(studio.build().faces.empty());

    builds_->finish(1);
    QTRY_COMPARE(finals_->started().size(), std::size_t(1));
    finals_->release();
    QTRY_COMPARE(openedProject(studio), std::optional(annas));
}

void StudioModelGatheringTest::goingBackDuringTheFinalBuildOpensNothing()
{
    StudioModel& studio = model();
    const ChosenSubject anna = person("P-A", "Anna");
    studio.setFirstRunStep(Step::occasion(anna));
    MakerModel& maker = *studio.maker();
    builds_->finish(0);
    QTRY_VERIFY(studio.gathering()->done);
    const auto done = *studio.gathering();
    studio.finishMaker();
    QTRY_COMPARE(finals_->started().size(), std::size_t(1));

    studio.returnToMaker();
    QVERIFY(!studio.finishing());
    QCOMPARE(studio.firstRunStep(), Step::occasion(anna));
    QCOMPARE(studio.maker(), &maker);
    QCOMPARE(maker.step(), MakerStep::caption);
    QCOMPARE(studio.gathering(), std::optional(done));

    // The build completes on disk, but nothing opens.
    finals_->release();
    QTRY_COMPARE(finals_->ended(), 1);
    QTest::qWait(50);
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QCOMPARE(studio.maker(), &maker);
    QCOMPARE(studio.gathering(), std::optional(done));
    QVERIFY(!std::filesystem::exists(done.folder / "maker-gathering"));

    // Finishing again builds once more from the same gathering. A build gone back from meanwhile never
    // opens the project, even when its result comes while the user is finishing again.
    studio.finishMaker();
    QTRY_COMPARE(finals_->started().size(), std::size_t(2));
    studio.returnToMaker();
    studio.finishMaker();
    // Final builds run one at a time: the third waits for the second.
    QTest::qWait(50);
    QCOMPARE(finals_->started().size(), std::size_t(2));
    finals_->release();
    QTRY_COMPARE(finals_->started().size(), std::size_t(3));
    QTest::qWait(50);
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QVERIFY(studio.finishing());
    finals_->release();
    QTRY_COMPARE(openedProject(studio), std::optional(done.folder));
    QCOMPARE(builds_->count(), std::size_t(1));
}

void StudioModelGatheringTest::aStaleEventChangesNothing()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    const auto annas = *studio.buildFolder();
    ScriptedBuilds::writeThumbnail(annas, "P1");
    builds_->play(0, {Event{Event::Photo{"P1", 1, 2}}, Event{Event::Stage{"Late"}}});
    builds_->finish(0);
    // The reader has handed everything over, and the GUI thread has not applied any of it yet.
    QVERIFY(GatheringReader::waitForAll(10000));

    // Meanwhile the user chose someone else.
    studio.setFirstRunStep(Step::occasion(person("P-B", "Ben")));
    const auto bens = folder("Ben 2025-03-01 12:00");
    QCOMPARE(studio.buildFolder(), bens);
    QCoreApplication::processEvents();
    QCOMPARE(studio.build().stage, QString("Starting…"));
    QCOMPARE(studio.build().done, 0);
    QVERIFY(studio.build().faces.empty());
    QCOMPARE(studio.gathering()->folder, bens);
    QVERIFY(!studio.gathering()->done);
    QVERIFY(studio.maker()->previews().project() != annas);
    // Anna's builder ended on its own before it could be told to stop: her folder went with its end.
    QVERIFY(!std::filesystem::exists(annas));
    QVERIFY(std::filesystem::exists(bens / "maker-gathering"));
}

void StudioModelGatheringTest::twoGatheringsInTheSameMinuteKeepApart()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    MakerModel& maker = *studio.maker();
    const auto first = folder("Anna 2025-03-01 12:00");
    // The builder has written its data: it removes the folder itself as it stops.
    ScriptedBuilds::writeThumbnail(first, "P1");
    QTRY_COMPARE(builds_->count(), std::size_t(1));

    maker.changeChoices([](MakerChoices& choices) { choices.paper = "70x100"; });
    maker.move(MakerStep::name);
    const auto second = folder("Anna 2025-03-01 12:00 2");
    QCOMPARE(studio.buildFolder(), second);
    QTRY_VERIFY(builds_->cancelled(0));
    QTRY_VERIFY(!std::filesystem::exists(first));
    // The stopping builder took nothing of the new gathering's.
    QVERIFY(std::filesystem::exists(second / "maker-gathering"));
    QTRY_COMPARE(builds_->count(), std::size_t(2));
    QCOMPARE(builds_->request(1).project, second);

    // A builder that has not written anything yet keeps its folder, and so its name, until it stops.
    maker.changeChoices([](MakerChoices& choices) { choices.paper = "A0"; });
    QVERIFY(maker.choices().gatherLimit() > studio.gathering()->limit);
    maker.move(MakerStep::size);
    const auto third = *studio.buildFolder();
    // The second one's folder stands until its builder stops; the first one's name is free again.
    QCOMPARE(third, first);
    QTRY_VERIFY(builds_->cancelled(1));
    QTRY_VERIFY(!std::filesystem::exists(second));
    QVERIFY(std::filesystem::exists(third / "maker-gathering"));
}

void StudioModelGatheringTest::aStoppingBuilderNeverTouchesTheNextGatheringsFolder()
{
    // The first builder has written nothing when it is told to stop; it saves its settings before it
    // looks at its flag again, and then removes its folder, as the engine's builder does. It does so
    // only once the next gathering has its folder, which is when a late write could meet it.
    StudioModel& studio = model();
    auto scripted = builds_->builder();
    auto calls = std::make_shared<std::atomic<int>>(0);
    auto nextHasItsFolder = std::make_shared<std::atomic<bool>>(false);
    studio.projectBuilder = [scripted, calls, nextHasItsFolder](ProjectBuilder::Request request,
                                                                GatheringReader::Clock clock) {
        if (++*calls > 1)
            return scripted(std::move(request), std::move(clock));
        const auto project = request.project;
        return ProjectBuilder::start(
            [project, nextHasItsFolder](const ProjectBuilder::Channel& channel) -> std::string {
                (void)testing::waitUntil([&] { return channel.cancelled() && nextHasItsFolder->load(); });
                testing::writeFile(project / "data" / "project.json", "{}");
                throw CancellationError();
            },
            [project] {
                std::error_code ignored;
                std::filesystem::remove_all(project, ignored);
            });
    };
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    MakerModel& maker = *studio.maker();
    const auto first = *studio.buildFolder();
    QTRY_COMPARE(calls->load(), 1);

    maker.changeChoices([](MakerChoices& choices) { choices.paper = "70x100"; });
    maker.move(MakerStep::name);
    const auto second = *studio.buildFolder();
    QVERIFY(second != first);
    *nextHasItsFolder = true;
    QTRY_VERIFY(!std::filesystem::exists(first));
    QVERIFY(std::filesystem::exists(second / "maker-gathering"));
    QVERIFY(!std::filesystem::exists(second / "data"));
}

void StudioModelGatheringTest::quittingLeavesNoGatheringBehind()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    const auto annas = *studio.buildFolder();
    ScriptedBuilds::writeThumbnail(annas, "P1");
    QTRY_COMPARE(builds_->count(), std::size_t(1));
    studio.willTerminate();
    QVERIFY(!studio.gathering());
    QVERIFY(!studio.buildTask());
    QTRY_VERIFY(builds_->cancelled(0));
    QTRY_VERIFY(!std::filesystem::exists(annas));

    // Quitting during the final build leaves the folder, marker and all, to the next start.
    studio.setFirstRunStep(Step::occasion(person("P-B", "Ben")));
    const auto bens = *studio.buildFolder();
    builds_->finish(1);
    QTRY_VERIFY(studio.gathering()->done);
    studio.finishMaker();
    QTRY_COMPARE(finals_->started().size(), std::size_t(1));
    studio.willTerminate();
    QVERIFY(studio.gathering());
    QVERIFY(std::filesystem::exists(bens / "maker-gathering"));
    StudioModel nextRun(access_.get());
    nextRun.start();
    QVERIFY(!std::filesystem::exists(bens));
}

void StudioModelGatheringTest::theMakersRequestsReachTheModel()
{
    StudioModel& studio = model();
    const ChosenSubject anna = person("P-A", "Anna");
    studio.setFirstRunStep(Step::occasion(anna));
    QPointer<MakerModel> maker = studio.maker();
    const auto gathering = *studio.gathering();

    // Back from the first question: the choice of subject, the maker and its gathering kept.
    maker->back();
    QCOMPARE(studio.firstRunStep(), Step::people());
    QCOMPARE(studio.maker(), maker.data());
    QCOMPARE(studio.gathering(), std::optional(gathering));

    studio.setFirstRunStep(Step::occasion(anna));
    maker->go(MakerStep::caption);
    maker->next();
    QCOMPARE(studio.firstRunStep(), Step::building("Anna"));

    // Leaving: no maker, no gathering, no folder; a maker let go asks nothing more.
    studio.leaveMaker();
    QCOMPARE(studio.firstRunStep(), Step::people());
    QCOMPARE(studio.maker(), nullptr);
    QVERIFY(!studio.finishing());
    QVERIFY(!studio.gathering());
    QVERIFY(maker);
    emit maker->gatheringRequested();
    emit maker->finishRequested();
    QVERIFY(!studio.gathering());
    QVERIFY(!studio.finishing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!maker);
    QTRY_VERIFY(!std::filesystem::exists(gathering.folder));
}

void StudioModelGatheringTest::openingAnotherProjectDropsTheMaker()
{
    const auto project = testing::makeProject(home_->path() / "Documents" / "Grandma", "Grandma");
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    const auto annas = *studio.buildFolder();
    studio.openRecent(project);
    QCOMPARE(openedProject(studio), project);
    QCOMPARE(studio.maker(), nullptr);
    QVERIFY(!studio.gathering());
    QCOMPARE(studio.firstRunStep(), Step::people());
    QTRY_VERIFY(!std::filesystem::exists(annas));

    // So does a new artwork started from it.
    studio.setFirstRunStep(Step::occasion(person("P-B", "Ben")));
    QVERIFY(studio.maker());
    studio.startNewArtwork();
    QCOMPARE(studio.maker(), nullptr);
    QVERIFY(!studio.gathering());
    QCOMPARE(studio.returnProject(), project);
}

void StudioModelGatheringTest::leavingDuringTheFinalBuildRemovesTheFolderAfterIt()
{
    StudioModel& studio = model();
    studio.setFirstRunStep(Step::occasion(person("P-A", "Anna")));
    const auto annas = *studio.buildFolder();
    builds_->finish(0);
    QTRY_VERIFY(studio.gathering()->done);
    studio.finishMaker();
    QTRY_COMPARE(finals_->started().size(), std::size_t(1));

    studio.leaveMaker();
    QVERIFY(!studio.gathering());
    QVERIFY(!studio.finishing());
    // The build still writes into the folder: it goes when the build is through, and nothing opens.
    QTest::qWait(50);
    QVERIFY(std::filesystem::exists(annas));
    finals_->release();
    QTRY_VERIFY(!std::filesystem::exists(annas));
    QTest::qWait(50);
    QCOMPARE(studio.phase(), StudioModel::Phase::noProject);
    QCOMPARE(studio.firstRunStep(), Step::people());
}

void StudioModelGatheringTest::aNewProjectIsGatheredBuiltAndOpened()
{
    const auto library = realLibrary(40);
    StudioModel& studio = model();
    studio.projectBuilder = ProjectBuilder::build;
    studio.firstPoster = buildFirstPoster;
    studio.clock = Clock::now;
    studio.setFirstRunStep(Step::occasion(ChosenSubject{Subject(Subject::Person{library.anna}), "Anna", 40, std::nullopt}));
    const auto annas = *studio.buildFolder();
    QVERIFY(std::filesystem::exists(annas / "maker-gathering"));
    MakerModel& maker = *studio.maker();
    maker.changeChoices([](MakerChoices& choices) {
        choices.occasion = "40";
        choices.footer = "\tSummer 2025 ";
    });
    maker.go(MakerStep::caption);
    maker.next();
    QCOMPARE(studio.firstRunStep(), Step::building("Anna"));

    QTRY_VERIFY_WITH_TIMEOUT(studio.phase() == StudioModel::Phase::studio, 120000);
    QCOMPARE(studio.buildError(), std::nullopt);
    QCOMPARE(openedProject(studio), annas);
    QCOMPARE(appSettings()->value("projectPath"), QVariant(QString::fromStdString(annas.string())));
    QCOMPARE(studio.maker(), nullptr);
    QVERIFY(!std::filesystem::exists(annas / "maker-gathering"));
    QVERIFY(!std::filesystem::exists(annas / "output" / "maker-preview"));
    // Every photo gathered showed its face.
    QCOMPARE(studio.build().faces.size(), std::size_t(40));
    QCOMPARE(studio.build().done, 40);
    const JSON settings = JSON::parseFile(annas / "data" / "project.json");
    QCOMPARE(settings["display_name"]->asString(), std::optional<std::string_view>("Anna"));
    QCOMPARE(settings["occasion"]->asString(), std::optional<std::string_view>("40"));
    QCOMPARE(settings["footer"]->asString(), std::optional<std::string_view>("Summer 2025"));
    QCOMPARE(settings["occasion_kind"]->asString(), std::optional<std::string_view>("birthday"));
    const JSON layout = JSON::parseFile(annas / "output" / "current.json");
    QCOMPARE(layout["mosaic_style"]->asString(), std::optional<std::string_view>("filled"));
    QCOMPARE(layout["paper"]->asString(), std::optional<std::string_view>("50x70"));
}

void StudioModelGatheringTest::quittingWhileTheBuilderGathersRemovesTheFolder()
{
    const auto library = realLibrary(150);
    StudioModel& studio = model();
    studio.projectBuilder = ProjectBuilder::build;
    studio.setFirstRunStep(Step::occasion(ChosenSubject{Subject(Subject::Person{library.anna}), "Anna", 150, std::nullopt}));
    const auto annas = *studio.buildFolder();
    // The builder is under way: its data is there.
    QTRY_VERIFY_WITH_TIMEOUT(std::filesystem::exists(annas / "data" / "thumbs"), 30000);
    studio.willTerminate();
    QVERIFY(!studio.gathering());
    QTRY_VERIFY_WITH_TIMEOUT(!std::filesystem::exists(annas), 30000);
    QVERIFY(GatheringReader::waitForAll(30000));
    QVERIFY(std::filesystem::is_empty(projects_));
}

RIRAZOVAR_QT_TEST(StudioModelGatheringTest)

}  // namespace rirazovar

#include "studio_model_gathering_test.moc"
