#include <QTest>
#include <QThreadPool>
#include <ctime>

#include "app/access/people_view.h"
#include "app/access/photos_access.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_model.h"
#include "app/maker/maker_step_list.h"
#include "app/maker/maker_who_view.h"
#include "engine/photos/photo_cache.h"
#include "engine/print/catalog.h"
#include "tests/app/access/fake_access_platform.h"
#include "tests/app/maker/fake_maker_studio.h"
#include "tests/app/maker/held_maker_jobs.h"
#include "tests/app/maker/step_rows.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/photos_library_fixture.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

using testing::rowsOf;

using testing::PhotosLibraryFixture;

// Seconds since 2001-01-01 00:00:00 UTC of noon UTC on a day.
double noon(int year, int month, int day)
{
    std::tm moment{};
    moment.tm_year = year - 1900;
    moment.tm_mon = month - 1;
    moment.tm_mday = day;
    moment.tm_hour = 12;
    return static_cast<double>(::timegm(&moment)) - 978307200.0;
}

// Three named people, each on thirty photos with previews.
std::filesystem::path writeLibrary(const std::filesystem::path& folder)
{
    PhotosLibraryFixture fixture;
    for (std::int64_t key = 1; key <= 90; ++key) {
        PhotosLibraryFixture::Asset asset{.created = noon(2020, 1, 1) + static_cast<double>(key) * 86400.0,
                                          .preview = true};
        asset.previewWidth = 120;
        asset.previewHeight = 90;
        fixture.add(asset);
    }
    std::int64_t first = 1;
    for (const char* name : {"Anna", "Bram", "Wil"}) {
        const auto person = fixture.add(PhotosLibraryFixture::Person{.fullName = name});
        for (std::int64_t key = first; key < first + 30; ++key)
            fixture.add(PhotosLibraryFixture::Face{.asset = key, .person = person});
        first += 30;
    }
    return fixture.write(folder, "Family.photoslibrary");
}

ChosenSubject anna() { return {Subject(Subject::Person{"P-1"}), "Anna", 30, std::nullopt}; }

}  // namespace

class MakerWhoViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void init();
    void cleanup();
    void withoutAMakerOnlyThePhotosStepShows();
    void aReachedStepReopensTheMakerThere();
    void aChosenSubjectOpensTheMaker();

private:
    MakerWhoView& view();

    std::unique_ptr<testing::TemporaryFolder> libraries_;
    std::filesystem::path library_;
    std::optional<testing::TemporaryHome> home_;
    std::optional<testing::FakeAccessPlatform> platform_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<testing::HeldMakerJobs> jobs_;
    std::unique_ptr<MakerModel> maker_;
    testing::FakeMakerStudio studio_;
    std::unique_ptr<MakerWhoView> view_;
};

void MakerWhoViewTest::initTestCase()
{
    registerAppFonts();
    installStudioPalette();
    PhotoCache::setDirectory(std::nullopt);
    libraries_ = std::make_unique<testing::TemporaryFolder>();
    library_ = writeLibrary(libraries_->path());
}

void MakerWhoViewTest::init()
{
    home_.emplace();
    installInterfaceLanguage("en");
    setStudioPref("studio.paperSystem", "iso");
    Catalog::setRaw(std::nullopt);
    Appearance::shared().setOverride(false);
    platform_.emplace(home_->path());
    jobs_ = std::make_unique<testing::HeldMakerJobs>();
    jobs_->release(1000000);
    studio_ = testing::FakeMakerStudio();
}

void MakerWhoViewTest::cleanup()
{
    view_.reset();
    testing::waitForPool();
    QCoreApplication::processEvents();
    access_.reset();
    jobs_->finish();
    maker_.reset();
    jobs_.reset();
    platform_.reset();
    home_.reset();
}

MakerWhoView& MakerWhoViewTest::view()
{
    appSettings()->setValue("photosLibraryPath", QString::fromStdString(library_.string()));
    access_ = std::make_unique<PhotosAccess>(platform_->platform());
    view_ = std::make_unique<MakerWhoView>(studio_, access_.get());
    view_->chooser().model().warmer = [](const std::filesystem::path&, std::function<void(bool)>) {};
    view_->resize(1180, 760);
    view_->show();
    [[maybe_unused]] const bool exposed = QTest::qWaitForWindowExposed(view_.get());
    return *view_;
}

void MakerWhoViewTest::withoutAMakerOnlyThePhotosStepShows()
{
    MakerWhoView& screen = view();
    QCOMPARE(rowsOf(screen.stepList()), QStringLiteral("C------"));
    for (const MakerStep step : MakerStep::all())
        QTest::mouseClick(&screen.stepList().row(step), Qt::LeftButton);
    MakerWhoView::chooseStep(studio_, MakerStep::name);
    QVERIFY(studio_.calls.isEmpty());
    // The chooser fills the rest; its people arrive from the library.
    QTRY_VERIFY_WITH_TIMEOUT(screen.chooser().content() == PeopleView::Content::people, 30000);
    QTest::qWait(200);
    testing::saveScreenshot(screen, QStringLiteral("maker-subject"));
    screen.resize(960, 760);
    QTest::qWait(100);
    testing::saveScreenshot(screen, QStringLiteral("maker-subject-960"));
}

void MakerWhoViewTest::aReachedStepReopensTheMakerThere()
{
    maker_ = std::make_unique<MakerModel>(anna(), jobs_->jobs());
    maker_->go(MakerStep::name);
    studio_.setMaker(maker_.get());
    MakerWhoView& screen = view();
    QCOMPARE(rowsOf(screen.stepList()), QStringLiteral("CDR----"));
    // Size was never reached: nothing.
    QTest::mouseClick(&screen.stepList().row(MakerStep::size), Qt::LeftButton);
    QVERIFY(studio_.calls.isEmpty());
    QTest::mouseClick(&screen.stepList().row(MakerStep::occasion), Qt::LeftButton);
    QCOMPARE(studio_.calls, QStringList{QStringLiteral("occasion Anna")});
    QCOMPARE(maker_->step(), MakerStep::occasion);
    // The list follows the maker's furthest step.
    maker_->go(MakerStep::look);
    QCOMPARE(rowsOf(screen.stepList()), QStringLiteral("CDDDR--"));
    // A move that skips a refusing step stops there.
    maker_->changeChoices([](MakerChoices& choices) { choices.name.clear(); });
    maker_->go(MakerStep::occasion);
    QTest::mouseClick(&screen.stepList().row(MakerStep::look), Qt::LeftButton);
    QCOMPARE(maker_->step(), MakerStep::name);
    QCOMPARE(maker_->reason(), std::optional<QString>(QStringLiteral("Type their name first.")));
    // The maker let go: only the photos step again.
    studio_.setMaker(nullptr);
    QCOMPARE(rowsOf(screen.stepList()), QStringLiteral("C------"));
}

void MakerWhoViewTest::aChosenSubjectOpensTheMaker()
{
    MakerWhoView& screen = view();
    emit screen.chooser().subjectChosen(anna());
    QCOMPARE(studio_.calls, QStringList{QStringLiteral("occasion Anna")});
}

RIRAZOVAR_QT_TEST(MakerWhoViewTest)

}  // namespace rirazovar

#include "maker_who_view_test.moc"
