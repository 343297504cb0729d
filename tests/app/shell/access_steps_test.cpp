#include "app/shell/access_steps.h"

#include <QSignalSpy>
#include <QTest>

#include "app/access/access_view.h"
#include "app/access/people_view.h"
#include "app/access/photos_access.h"
#include "app/base/interface_language.h"
#include "app/maker/maker_model.h"
#include "app/shell/studio_model.h"
#include "tests/app/access/fake_access_platform.h"
#include "tests/app/shell/scripted_builds.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using Step = StudioModel::FirstRunStep;

// Lets go of sessions and widgets handed to deleteLater().
void settleSteps() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

}  // namespace

class AccessStepsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theButtonsLeadToTheChoiceOfASubjectOrAProject();
    void accessGrantedGoesOnByItselfOnlyForANewArtwork();
    void aChosenSubjectLeadsToTheOccasion();

private:
    std::optional<testing::TemporaryHome> home_;
    std::optional<testing::FakeAccessPlatform> platform_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<StudioModel> studio_;
    std::unique_ptr<AccessView> view_;
    int panels_ = 0;
};

void AccessStepsTest::init()
{
    home_.emplace();
    home_->setVariable(StudioModel::projectVariable, std::nullopt);
    installInterfaceLanguage("en");
    platform_.emplace(home_->path());
    access_ = std::make_unique<PhotosAccess>(platform_->platform());
    QTRY_COMPARE(access_->state(), PhotosAccess::State::libraryMissing);
    studio_ = std::make_unique<StudioModel>(access_.get());
    panels_ = 0;
    studio_->openPanel = [this]() -> std::optional<std::filesystem::path> {
        ++panels_;
        return std::nullopt;
    };
    view_ = std::make_unique<AccessView>(*access_);
    followAccessView(*view_, *studio_);
}

void AccessStepsTest::cleanup()
{
    view_.reset();
    studio_.reset();
    settleSteps();
    access_.reset();
    platform_.reset();
    home_.reset();
}

void AccessStepsTest::theButtonsLeadToTheChoiceOfASubjectOrAProject()
{
    QCOMPARE(studio_->firstRunStep(), Step::access());
    emit view_->openProjectRequested();
    QCOMPARE(panels_, 1);
    QCOMPARE(studio_->firstRunStep(), Step::access());
    emit view_->nextRequested();
    QCOMPARE(studio_->firstRunStep(), Step::people());
}

void AccessStepsTest::accessGrantedGoesOnByItselfOnlyForANewArtwork()
{
    const auto library = PhotosAccess::defaultLibraryURL(home_->path());
    // A first start: the screen waits for "Next".
    testing::writeFile(library / "database" / "Photos.sqlite", "SQLite format 3");
    access_->probe();
    QTRY_COMPARE(access_->state(), PhotosAccess::State::granted);
    QCOMPARE(studio_->firstRunStep(), Step::access());

    // A new artwork started beside an open project while the library cannot be read.
    const auto project = testing::makeProject(home_->path() / "Documents" / "Anna", "Anna");
    studio_->openRecent(project);
    QCOMPARE(studio_->phase(), StudioModel::Phase::studio);
    std::filesystem::remove_all(library);
    access_->probe();
    QTRY_COMPARE(access_->state(), PhotosAccess::State::libraryMissing);
    // The new look at the library that starting a new artwork asks for waits until the library is back.
    platform_->hold();
    studio_->startNewArtwork();
    QCOMPARE(studio_->returnProject(), project);
    QCOMPARE(studio_->firstRunStep(), Step::access());

    // Another screen by then: the step stays.
    studio_->setFirstRunStep(Step::building("Anna"));
    emit view_->accessGranted();
    QCOMPARE(studio_->firstRunStep(), Step::building("Anna"));

    // Still on the access screen when the library turns readable: the choice of a subject follows.
    studio_->setFirstRunStep(Step::access());
    testing::writeFile(library / "database" / "Photos.sqlite", "SQLite format 3");
    platform_->release();
    QTRY_COMPARE(studio_->firstRunStep(), Step::people());
    QCOMPARE(panels_, 0);
}

void AccessStepsTest::aChosenSubjectLeadsToTheOccasion()
{
    // The maker's previews are done at once, and nothing is gathered.
    studio_->makeMaker = [](const StudioModel::ChosenSubject& subject, QObject* parent) {
        return new MakerModel(subject, testing::instantMakerJobs(), parent);
    };
    studio_->projectBuilder = [](ProjectBuilder::Request, GatheringReader::Clock) -> ProjectBuilder::Stream {
        throw EngineError("No photos are gathered here.");
    };
    studio_->setFirstRunStep(Step::people());
    PeopleView chooser(access_.get());
    followPeopleView(chooser, *studio_);
    const StudioModel::ChosenSubject anna{Subject::Person{"uuid-a"}, "Anna", 120, std::nullopt};
    emit chooser.subjectChosen(anna);
    QCOMPARE(studio_->firstRunStep(), Step::occasion(anna));
    QVERIFY(studio_->maker() != nullptr);
    QCOMPARE(studio_->maker()->subject(), anna);

    // Back on the chooser, another subject: the maker follows it.
    studio_->setFirstRunStep(Step::people());
    const StudioModel::ChosenSubject wedding{Subject::Album{"uuid-w", "Wedding"}, "Wedding", 40, "2023"};
    emit chooser.subjectChosen(wedding);
    QCOMPARE(studio_->firstRunStep(), Step::occasion(wedding));
    QCOMPARE(studio_->maker()->subject(), wedding);
}

RIRAZOVAR_QT_TEST(AccessStepsTest)

}  // namespace rirazovar

#include "access_steps_test.moc"
