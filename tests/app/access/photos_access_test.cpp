#include "app/access/photos_access.h"

#include <QSignalSpy>
#include <QTest>

#include "app/base/app_settings.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

// A library folder whose database can be read.
std::filesystem::path makeLibrary(const std::filesystem::path& folder)
{
    testing::writeFile(folder / "database" / "Photos.sqlite", "SQLite format 3");
    return folder;
}

}  // namespace

class PhotosAccessTest : public QObject {
    Q_OBJECT
private slots:
    void theLibraryIsTheChosenOneElseTheDefault();
    void theTestOfALibraryDecidesTheState();
    void aProbeTellsTheVerdictOnce();
};

void PhotosAccessTest::theLibraryIsTheChosenOneElseTheDefault()
{
    testing::TemporaryHome home;
    QCOMPARE(PhotosAccess::defaultLibraryURL(), home.path() / "Pictures" / "Photos Library.photoslibrary");
    {
        PhotosAccess access;
        QCOMPARE(access.library(), PhotosAccess::defaultLibraryURL());
        QTRY_COMPARE(access.state(), PhotosAccess::State::libraryMissing);
    }
    const auto chosen = makeLibrary(home.path() / "Disk" / "Family.photoslibrary");
    appSettings()->setValue("photosLibraryPath", QString::fromStdString(chosen.string()));
    PhotosAccess access;
    QCOMPARE(access.library(), chosen);
    QTRY_COMPARE(access.state(), PhotosAccess::State::granted);
}

void PhotosAccessTest::theTestOfALibraryDecidesTheState()
{
    testing::TemporaryHome home;
    const auto readable = makeLibrary(home.path() / "readable.photoslibrary");
    const auto empty = home.path() / "empty.photoslibrary";
    std::filesystem::create_directories(empty);
    const struct {
        std::filesystem::path library;
        PhotosAccess::State state;
    } cases[] = {
        {readable, PhotosAccess::State::granted},
        {empty, PhotosAccess::State::denied},
        {home.path() / "gone.photoslibrary", PhotosAccess::State::libraryMissing},
    };
    for (const auto& c : cases)
        QVERIFY2(PhotosAccess::testLibrary(c.library / "database" / "Photos.sqlite", c.library) == c.state,
                 c.library.c_str());
}

void PhotosAccessTest::aProbeTellsTheVerdictOnce()
{
    testing::TemporaryHome home;
    makeLibrary(PhotosAccess::defaultLibraryURL());
    PhotosAccess access;
    QSignalSpy changes(&access, &PhotosAccess::stateChanged);
    // The first verdict takes a test off the GUI thread: until it reports, nothing is decided.
    QCOMPARE(access.state(), PhotosAccess::State::checking);
    QTRY_COMPARE(access.state(), PhotosAccess::State::granted);
    QCOMPARE(changes.count(), 1);

    // A second probe with the same verdict says nothing; a changed library is told.
    access.probe();
    access.probe();
    QTest::qWait(50);
    QCOMPARE(changes.count(), 1);
    std::filesystem::remove_all(PhotosAccess::defaultLibraryURL());
    access.probe();
    QTRY_COMPARE(access.state(), PhotosAccess::State::libraryMissing);
    QCOMPARE(changes.count(), 2);
}

RIRAZOVAR_QT_TEST(PhotosAccessTest)

}  // namespace rirazovar

#include "photos_access_test.moc"
