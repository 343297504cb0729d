#include "app/access/photos_access.h"

#include <QApplication>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <cerrno>

#include "app/base/app_settings.h"
#include "app/base/relaunch.h"
#include "tests/app/access/fake_access_platform.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using State = PhotosAccess::State;
using Authorization = AccessPlatform::Authorization;

// A library folder whose database can be read.
std::filesystem::path makeLibrary(const std::filesystem::path& folder)
{
    testing::writeFile(folder / "database" / "Photos.sqlite", "SQLite format 3");
    return folder;
}

std::filesystem::path databaseOf(const std::filesystem::path& library) { return library / "database" / "Photos.sqlite"; }

// Every state the model announced, in order.
class StateRecorder {
public:
    explicit StateRecorder(PhotosAccess& access)
    {
        QObject::connect(&access, &PhotosAccess::stateChanged, &access, [this, &access] { states.push_back(access.state()); });
    }
    std::vector<State> states;
};

}  // namespace

class PhotosAccessTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theLibraryIsTheChosenOneElseTheDefault();
    void theTestOfALibraryDecidesTheState();
    void theSystemsAnswerComesBeforeTheLibraryTest();
    void aProbeTellsTheVerdictOnce();
    void twoProbesStartOneTest();
    void aVerdictForALibraryNoLongerCurrentIsDiscarded();
    void everyGrantedProbeAsksForAWarmUp();
    void becomingActiveProbesAgain();
    void aChosenLibraryIsStoredAndProbed();
    void visitingTheSettingsIsRememberedForThisRunOnly();
    void relaunchStartsTheProgramAgainAndQuits();

private:
    std::optional<testing::TemporaryHome> home_;
};

void PhotosAccessTest::init() { home_.emplace(); }

void PhotosAccessTest::cleanup() { home_.reset(); }

void PhotosAccessTest::theLibraryIsTheChosenOneElseTheDefault()
{
    QCOMPARE(PhotosAccess::defaultLibraryURL(), home_->path() / "Pictures" / "Photos Library.photoslibrary");
    testing::FakeAccessPlatform platform(home_->path() / "elsewhere");
    {
        PhotosAccess access(platform.platform());
        QCOMPARE(access.library(), home_->path() / "elsewhere" / "Pictures" / "Photos Library.photoslibrary");
        QTRY_COMPARE(access.state(), State::libraryMissing);
    }
    // The stored choice is read at start; an empty one is none.
    appSettings()->setValue("photosLibraryPath", QString());
    QCOMPARE(PhotosAccess(platform.platform()).library(), PhotosAccess::defaultLibraryURL(home_->path() / "elsewhere"));
    const auto chosen = makeLibrary(home_->path() / "Disk" / "Family.photoslibrary");
    appSettings()->setValue("photosLibraryPath", QString::fromStdString(chosen.string()));
    PhotosAccess access(platform.platform());
    QCOMPARE(access.library(), chosen);
    QTRY_COMPARE(access.state(), State::granted);
}

void PhotosAccessTest::theTestOfALibraryDecidesTheState()
{
    const auto library = home_->path() / "Family.photoslibrary";
    const auto readable = makeLibrary(home_->path() / "readable.photoslibrary");
    std::filesystem::create_directories(library);
    const auto gone = home_->path() / "gone.photoslibrary";
    const auto answering = [](int error) { return [error](const std::filesystem::path&) { return error; }; };
    const struct {
        const char* name;
        std::filesystem::path library;
        std::function<int(const std::filesystem::path&)> open;
        State state;
    } cases[] = {
        {"a readable database", readable, AccessPlatform::openFileForReading, State::granted},
        {"EACCES", library, answering(EACCES), State::denied},
        {"EPERM", library, answering(EPERM), State::denied},
        // Reading is refused: the verdict is denied even where the folder cannot be seen.
        {"EACCES without the folder", gone, answering(EACCES), State::denied},
        {"ENOENT with the folder", library, AccessPlatform::openFileForReading, State::denied},
        {"ENOENT without the folder", gone, AccessPlatform::openFileForReading, State::libraryMissing},
        {"EIO with the folder", library, answering(EIO), State::denied},
    };
    for (const auto& c : cases)
        QVERIFY2(PhotosAccess::testLibrary(databaseOf(c.library), c.library, c.open) == c.state, c.name);
}

void PhotosAccessTest::theSystemsAnswerComesBeforeTheLibraryTest()
{
    testing::FakeAccessPlatform platform(home_->path());
    makeLibrary(PhotosAccess::defaultLibraryURL(home_->path()));
    const struct {
        Authorization answer;
        State state;
        bool tested;
    } cases[] = {
        {Authorization::notDetermined, State::needsPermission, false},
        {Authorization::restricted, State::photosDenied, false},
        {Authorization::denied, State::photosDenied, false},
        {Authorization::limited, State::granted, true},
        {Authorization::authorized, State::granted, true},
    };
    for (const auto& c : cases) {
        platform.setAuthorization(c.answer);
        const std::size_t before = platform.opened().size();
        PhotosAccess access(platform.platform());
        const auto name = QTest::toString(static_cast<int>(c.answer));
        if (!c.tested) {
            // Decided before any view shows, and no file is touched.
            QVERIFY2(access.state() == c.state, name);
        }
        QTRY_VERIFY2(access.state() == c.state, name);
        QVERIFY2((platform.opened().size() > before) == c.tested, name);
        delete[] name;
    }
}

void PhotosAccessTest::aProbeTellsTheVerdictOnce()
{
    makeLibrary(PhotosAccess::defaultLibraryURL());
    PhotosAccess access;
    QSignalSpy changes(&access, &PhotosAccess::stateChanged);
    // The first verdict takes a test off the GUI thread: until it reports, nothing is decided.
    QCOMPARE(access.state(), State::checking);
    QTRY_COMPARE(access.state(), State::granted);
    QCOMPARE(changes.count(), 1);

    // A second probe with the same verdict says nothing; a changed library is told.
    access.probe();
    QTest::qWait(50);
    QCOMPARE(changes.count(), 1);
    std::filesystem::remove_all(PhotosAccess::defaultLibraryURL());
    access.probe();
    QTRY_COMPARE(access.state(), State::libraryMissing);
    QCOMPARE(changes.count(), 2);
}

void PhotosAccessTest::twoProbesStartOneTest()
{
    testing::FakeAccessPlatform platform(home_->path());
    makeLibrary(PhotosAccess::defaultLibraryURL(home_->path()));
    platform.hold();
    PhotosAccess access(platform.platform());
    StateRecorder recorder(access);
    access.probe();
    access.probe();
    QTest::qWait(20);
    QCOMPARE(access.state(), State::checking);
    platform.release();
    QTRY_COMPARE(access.state(), State::granted);
    QTest::qWait(20);
    QCOMPARE(platform.opened().size(), std::size_t(1));
    QCOMPARE(recorder.states, std::vector<State>{State::granted});
}

void PhotosAccessTest::aVerdictForALibraryNoLongerCurrentIsDiscarded()
{
    testing::FakeAccessPlatform platform(home_->path());
    const auto old = PhotosAccess::defaultLibraryURL(home_->path());  // missing
    const auto chosen = makeLibrary(home_->path() / "Disk" / "Family.photoslibrary");
    platform.hold();
    PhotosAccess access(platform.platform());
    StateRecorder recorder(access);
    // The user chooses another library while the old one is tested.
    platform.answerPanel(chosen);
    access.chooseLibrary();
    QCOMPARE(access.library(), chosen);
    platform.stopHolding();
    QTRY_COMPARE(access.state(), State::granted);
    QTest::qWait(20);
    QCOMPARE(platform.opened(), (std::vector{databaseOf(old), databaseOf(chosen)}));
    // The old library's libraryMissing was never shown.
    QCOMPARE(recorder.states, std::vector<State>{State::granted});
    QCOMPARE(platform.warmUps(), std::vector{chosen});
}

void PhotosAccessTest::everyGrantedProbeAsksForAWarmUp()
{
    testing::FakeAccessPlatform platform(home_->path());
    const auto library = makeLibrary(PhotosAccess::defaultLibraryURL(home_->path()));
    PhotosAccess access(platform.platform());
    QTRY_COMPARE(platform.warmUps().size(), std::size_t(1));
    QCOMPARE(platform.warmUps().front(), library);
    // Also when the verdict stays the same.
    access.probe();
    QTRY_COMPARE(platform.warmUps().size(), std::size_t(2));
    // Any other verdict asks for none.
    platform.failOpening(databaseOf(library), EACCES);
    access.probe();
    QTRY_COMPARE(access.state(), State::denied);
    platform.setAuthorization(Authorization::denied);
    access.probe();
    QCOMPARE(access.state(), State::photosDenied);
    QTest::qWait(20);
    QCOMPARE(platform.warmUps().size(), std::size_t(2));
}

void PhotosAccessTest::becomingActiveProbesAgain()
{
    testing::FakeAccessPlatform platform(home_->path());
    makeLibrary(PhotosAccess::defaultLibraryURL(home_->path()));
    PhotosAccess access(platform.platform());
    QTRY_COMPARE(access.state(), State::granted);
    QTRY_COMPARE(platform.warmUps().size(), std::size_t(1));
    emit qApp->applicationStateChanged(Qt::ApplicationInactive);
    QTest::qWait(20);
    QCOMPARE(platform.opened().size(), std::size_t(1));
    // Coming back: another test and another warm-up.
    emit qApp->applicationStateChanged(Qt::ApplicationActive);
    QTRY_COMPARE(platform.warmUps().size(), std::size_t(2));
    QCOMPARE(platform.opened().size(), std::size_t(2));
}

void PhotosAccessTest::aChosenLibraryIsStoredAndProbed()
{
    testing::FakeAccessPlatform platform(home_->path());
    PhotosAccess access(platform.platform());
    QTRY_COMPARE(access.state(), State::libraryMissing);
    QSignalSpy libraries(&access, &PhotosAccess::libraryChanged);

    // Cancelled: nothing changes and nothing is stored.
    platform.answerPanel(std::nullopt);
    access.chooseLibrary();
    QCOMPARE(platform.panels().size(), std::size_t(1));
    QCOMPARE(platform.panels()[0].folder, home_->path() / "Pictures");
    QCOMPARE(platform.panels()[0].prompt, QString("Use This Library"));
    QCOMPARE(platform.panels()[0].message, QString("Choose the Photos library with the person's photos."));
    QCOMPARE(libraries.count(), 0);
    QVERIFY(!appSettings()->contains("photosLibraryPath"));

    // A folder without a database: stored as it is, and the test says denied.
    const auto chosen = home_->path() / "Disk" / "Copied.photoslibrary";
    std::filesystem::create_directories(chosen);
    platform.answerPanel(chosen);
    access.chooseLibrary();
    QCOMPARE(access.library(), chosen);
    QCOMPARE(libraries.count(), 1);
    QCOMPARE(appSettings()->value("photosLibraryPath").toString(), QString::fromStdString(chosen.string()));
    QTRY_COMPARE(access.state(), State::denied);
    // The next panel starts beside it.
    platform.answerPanel(std::nullopt);
    access.chooseLibrary();
    QCOMPARE(platform.panels().back().folder, home_->path() / "Disk");

    // A stored library that went away: libraryMissing, and the choice stays stored.
    std::filesystem::remove_all(chosen);
    PhotosAccess again(platform.platform());
    QCOMPARE(again.library(), chosen);
    QTRY_COMPARE(again.state(), State::libraryMissing);
    QCOMPARE(appSettings()->value("photosLibraryPath").toString(), QString::fromStdString(chosen.string()));
}

void PhotosAccessTest::visitingTheSettingsIsRememberedForThisRunOnly()
{
    testing::FakeAccessPlatform platform(home_->path());
    platform.setAuthorization(Authorization::denied);
    {
        PhotosAccess access(platform.platform());
        QSignalSpy visits(&access, &PhotosAccess::visitedSettingsChanged);
        QVERIFY(!access.visitedSettings());
        access.openSettings();
        access.openSettings();
        QVERIFY(access.visitedSettings());
        QCOMPARE(visits.count(), 1);
        QCOMPARE(access.state(), State::photosDenied);
    }
    QVERIFY(!PhotosAccess(platform.platform()).visitedSettings());
}

void PhotosAccessTest::relaunchStartsTheProgramAgainAndQuits()
{
    testing::FakeAccessPlatform fake(home_->path());
    PhotosAccess test(fake.platform());
    test.relaunch();
    QCOMPARE(fake.relaunches(), 1);

    // The real one: the program's own executable, no arguments, no shell; then the normal quit, also when
    // the start failed.
    QStringList started;
    const auto previous = relaunchStarter;
    relaunchStarter = [&started](const QString& program, const QStringList& arguments) {
        started = QStringList{program} + arguments;
        return false;
    };
    AccessPlatform platform = AccessPlatform::system();
    platform.warmCache = [](const std::filesystem::path&) {};
    PhotosAccess access(std::move(platform));
    QTimer::singleShot(0, &access, &PhotosAccess::relaunch);
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    const int status = QApplication::exec();
    relaunchStarter = previous;
    QCOMPARE(status, 0);
    QCOMPARE(started, QStringList{QCoreApplication::applicationFilePath()});
}

RIRAZOVAR_QT_TEST(PhotosAccessTest)

}  // namespace rirazovar

#include "photos_access_test.moc"
