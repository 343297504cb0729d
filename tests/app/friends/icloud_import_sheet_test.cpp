// The iCloud import sheet through its model, against the iCloud services on the loopback server: the
// look-up, the card, the download into numbered folders and the hand-over to the file import, and what
// happens when a download fails, is cancelled or ends while the project is busy.
#include "app/friends/icloud_import_sheet.h"

#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <atomic>
#include <filesystem>
#include <optional>

#include "app/base/interface_language.h"
#include "app/friends/icloud_import_model.h"
#include "app/look/appearance.h"
#include "app/look/studio_card.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/busy_spinner.h"
#include "app/studio/drawer/photo_date_text.h"
#include "app/studio/studio_sheet.h"
#include "engine/core/private_temporary.h"
#include "engine/core/project_lock.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screen_looks.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/icloud_services.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::ICloudServices;
using testing::SessionProject;
using Answer = ICloudServices::Answer;
using SharedPhoto = ICloudServices::SharedPhoto;
using Progress = ICloudImportModel::Progress;
using Notice = StudioSession::Notice;

namespace {

constexpr const char* token = "B0aGWZuqDGxkq1N";
constexpr const char* photosID = "0aBcDeFgHiJkLmNoPq";
const QString albumLink = QStringLiteral("https://www.icloud.test/sharedalbum/#B0aGWZuqDGxkq1N");
const QString photosLink = QStringLiteral("https://www.icloud.test/photos/#0aBcDeFgHiJkLmNoPq");
const QString nothingDownloaded = QStringLiteral(
    "Nothing could be downloaded. Open the link in your browser, choose Download All, and drop the downloaded file here.");

// A JPEG of its own picture for every key.
std::string jpeg(std::int64_t key)
{
    testing::TemporaryFolder folder;
    const fs::path file = folder / "photo.jpg";
    testing::writeJpeg(file, testing::sceneImage(key, 120, 90));
    return testing::readText(file);
}

// The iCloud download folders in the private temporary folder.
std::vector<fs::path> downloadFolders()
{
    std::vector<fs::path> folders;
    for (const auto& entry : fs::directory_iterator(privateTemporaryFolder()))
        if (entry.path().filename().string().starts_with("icloud-"))
            folders.push_back(entry.path());
    return folders;
}

// An open project whose sheets look iCloud links up on the loopback services.
struct ICloudProject {
    ICloudProject()
    {
        ICloudImportModel::linksFactory() = [this] { return ICloudLinks({}, services.settings(), ICloudServices::hosts()); };
    }
    ~ICloudProject()
    {
        // Downloads still running end before the services go.
        if (!QTest::qWaitFor([] { return downloadFolders().empty(); }, 20000))
            qWarning("iCloud downloads still running");
        testing::settle();
        ICloudImportModel::linksFactory() = [] { return ICloudLinks(); };
    }

    testing::TemporaryHome home;
    ICloudServices services;
    SessionProject project;
    FakeActions engine;
    StudioSession session{project.root(), engine.call()};
};

// The sheet as the studio window presents it, counting how often it closed.
struct OpenSheet {
    OpenSheet(StudioSession& session, const QString& text) : sheet(window, true), view(new ICloudImportSheet(session, text, sheet))
    {
        sheet.setContent(view);
        QObject::connect(&sheet, &QDialog::finished, [this] { ++closed; });
    }

    [[nodiscard]] ICloudImportModel& model() const { return view->model(); }
    // Shows the sheet (which looks the link up) and waits for the answer.
    void showAndWait()
    {
        sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&sheet));
        QTRY_VERIFY(!model().loading());
    }
    [[nodiscard]] bool shows(const QWidget& widget) const { return widget.isVisibleTo(view); }

    QWidget window;
    StudioSheet sheet;
    ICloudImportSheet* view;
    int closed = 0;
};

std::vector<SharedPhoto> photosNamed(int count, const std::string& prefix)
{
    std::vector<SharedPhoto> photos;
    for (int n = 0; n < count; ++n)
        photos.push_back({.guid = prefix + std::to_string(n), .name = "IMG_" + std::to_string(n) + ".jpg", .content = jpeg(n + 1)});
    return photos;
}

}  // namespace

class ICloudImportSheetTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        installInterfaceLanguage("en");
        installStudioPalette();
    }
    void cleanup() { testing::settle(); }

    void startsFromTheRequestsText();
    void looksUpOnceAtATime();
    void summarisesBothKindsOfLink();
    void wordsAFailedTransfer();
    void downloadsFourAtATimeAndImports();
    void keepsEqualNamesApart();
    void leavesOutTooLargeFiles();
    void cancelRemovesTheFolder();
    void waitsWhenTheProjectIsBusyAtTheEnd();
    void picturesTheSheet();
};

void ICloudImportSheetTest::startsFromTheRequestsText()
{
    ICloudProject open;
    open.services.publishSharedAlbum(token, "Summer", photosNamed(2, "g"));
    const struct {
        const char* name;
        QString text;
        bool looksUp;
        std::optional<QString> message;
    } cases[] = {
        {"empty", QString(), false, std::nullopt},
        {"a link among words", QStringLiteral("Hi! Our photos: ") + albumLink + QStringLiteral(". Love, Ann"), true,
         std::nullopt},
        {"words only", QStringLiteral("see you soon"), false,
         QStringLiteral("This is not an iCloud link. An iCloud link starts with www.icloud.test/sharedalbum or "
                        "www.icloud.test/photos.")},
    };
    for (const auto& c : cases) {
        const std::size_t before = open.services.streamRequests(token, "webstream").size();
        OpenSheet sheet(open.session, c.text);
        sheet.showAndWait();
        const bool lookedUp = open.services.streamRequests(token, "webstream").size() > before;
        QVERIFY2(lookedUp == c.looksUp, c.name);
        QCOMPARE(sheet.view->linkField().text(), c.text);
        QCOMPARE(sheet.model().notALinkMessage(), c.message);
        QCOMPARE(sheet.shows(sheet.view->notALinkLabel()), c.message.has_value());
        QCOMPARE(sheet.shows(sheet.view->card()), c.looksUp);
        QCOMPARE(sheet.view->addButton().isEnabled(), c.looksUp);
        QCOMPARE(sheet.view->addButton().text(), c.looksUp ? QStringLiteral("Add 2 files") : QStringLiteral("Add"));
        QVERIFY2(!sheet.view->lookUpButton().isEnabled() || c.looksUp, c.name);
    }

    // Typing a link enables Look up and takes away the message; Return in the field looks it up and
    // does not start the download.
    OpenSheet sheet(open.session, QStringLiteral("nope"));
    QVERIFY(sheet.model().notALinkMessage());
    sheet.view->linkField().selectAll();
    QTest::keyClicks(&sheet.view->linkField(), albumLink);
    QVERIFY(sheet.view->lookUpButton().isEnabled());
    QVERIFY(!sheet.shows(sheet.view->notALinkLabel()));
    QTest::keyClick(&sheet.view->linkField(), Qt::Key_Return);
    QTRY_VERIFY(sheet.model().album().has_value());
    QVERIFY(!sheet.model().progress());
    QCOMPARE(sheet.view->cardTitle().text(), QStringLiteral("Summer"));
}

void ICloudImportSheetTest::looksUpOnceAtATime()
{
    ICloudProject open;
    open.services.publishSharedAlbum(token, "Summer", photosNamed(1, "g"));
    OpenSheet sheet(open.session, albumLink);
    sheet.model().lookUp();
    QVERIFY(sheet.model().loading());
    QVERIFY(!sheet.view->lookUpButton().isEnabled());
    QVERIFY(sheet.shows(sheet.view->spinner()));
    sheet.model().lookUp();
    QTRY_VERIFY(!sheet.model().loading());
    QCOMPARE(open.services.streamRequests(token, "webstream").size(), std::size_t{1});
    // Shown again with an album: no new look-up.
    sheet.model().appear();
    QCOMPARE(open.services.streamRequests(token, "webstream").size(), std::size_t{1});
    QVERIFY(!sheet.shows(sheet.view->spinner()));
}

void ICloudImportSheetTest::summarisesBothKindsOfLink()
{
    ICloudProject open;
    // 123 items without a title, 3 of them videos, 1000 bytes each.
    std::vector<SharedPhoto> photos;
    for (int n = 0; n < 123; ++n)
        photos.push_back({.guid = "g" + std::to_string(n), .content = std::string(1000, 'x'), .video = n % 50 == 1});
    open.services.publishSharedAlbum(token, "", photos);
    OpenSheet shared(open.session, albumLink);
    shared.showAndWait();
    const auto card = shared.model().card();
    QVERIFY(card);
    QCOMPARE(card->title, QStringLiteral("Shared album"));
    QCOMPARE(card->sharedBy, std::optional<QString>("Shared by Ann Lee"));
    QCOMPARE(card->counts, QStringLiteral("120 photos · 3 videos · 123 KB"));
    QCOMPARE(card->note, QStringLiteral("Shared Albums keep photos at up to 2048 pixels and videos at up to 720p: sharp "
                                        "enough for a mosaic tile."));
    QCOMPARE(shared.view->counts().text(), card->counts);
    QCOMPARE(shared.view->addButton().text(), QStringLiteral("Add 123 files"));

    // An iCloud Photos link without a title or an owner, that expires; one photo.
    open.services.onResolve(Answer::json(ICloudServices::resolved(ICloudServices::databasePartition, "t", "", "", "",
                                                                  JSON::number("1735732800000"))));
    const std::string file = open.services.serveFile("/m/a.jpg", Answer::file({}, false));
    open.services.onQuery({ICloudServices::page({ICloudServices::masterRecord({.name = "M1", .downloadURL = file, .size = 2500000})})});
    OpenSheet photosSheet(open.session, photosLink);
    photosSheet.showAndWait();
    const auto originals = photosSheet.model().card();
    QVERIFY(originals);
    QCOMPARE(originals->title, QStringLiteral("iCloud link"));
    QVERIFY(!originals->sharedBy);
    QVERIFY(!photosSheet.shows(photosSheet.view->sharedBy()));
    QCOMPARE(originals->counts, QStringLiteral("1 photo · 0 videos · 2.5 MB"));
    const auto day = mediumDateText(CalendarDay{2025, 1, 1}, *mediumDateFormat());
    QCOMPARE(originals->note, QStringLiteral("Original files. The link works until %1.").arg(*day));

    // Without an expiry; then a link that holds nothing.
    open.services.onResolve(Answer::json(ICloudServices::resolved(ICloudServices::databasePartition, "t", "T", "", "", std::nullopt)));
    open.services.onQuery({ICloudServices::page({})});
    photosSheet.model().lookUp();
    QTRY_VERIFY(!photosSheet.model().loading());
    QCOMPARE(photosSheet.model().card()->note, QStringLiteral("Original files."));
    QCOMPARE(photosSheet.model().card()->counts, QStringLiteral("0 photos · 0 videos · Zero KB"));
    QCOMPARE(photosSheet.model().error(), std::optional<QString>("This link has no photos or videos."));
    QVERIFY(photosSheet.shows(photosSheet.view->card()));
    QVERIFY(!photosSheet.view->addButton().isEnabled());
}

void ICloudImportSheetTest::wordsAFailedTransfer()
{
    ICloudProject open;
    Answer dropped;
    dropped.dropped = true;
    open.services.onStream(token, "webstream", [dropped](const ICloudServices::Request&) { return dropped; });
    OpenSheet sheet(open.session, albumLink);
    sheet.showAndWait();
    QCOMPARE(sheet.model().error(), std::optional<QString>("No internet connection. Connect and try again."));
    QVERIFY(!sheet.shows(sheet.view->card()));
    QVERIFY(sheet.shows(sheet.view->errorLabel()));

    // The service's own sentence as it stands.
    open.services.onStream(token, "webstream", [](const ICloudServices::Request&) { return Answer{410, "", "text/plain", {}}; });
    sheet.model().lookUp();
    QTRY_VERIFY(!sheet.model().loading());
    QCOMPARE(sheet.view->errorLabel().text(),
             QStringLiteral("This shared album no longer exists, or its Public Website is off. Ask your friend to turn "
                            "on Public Website for the album and send the link again."));
}

void ICloudImportSheetTest::downloadsFourAtATimeAndImports()
{
    ICloudProject open;
    // Ten photos, two of which fail: one is not found, one is larger than its announced size allows.
    std::vector<SharedPhoto> photos = photosNamed(10, "g");
    photos[2].status = 404;
    photos[7].announced = 10;
    photos[4].dateCreated = "2019-07-14T10:20:30Z";
    open.services.publishSharedAlbum(token, "Summer", photos);
    // The files answer a little late, so that the downloads overlap; the eighth has 51 MiB.
    auto running = std::make_shared<std::atomic<int>>(0);
    auto most = std::make_shared<std::atomic<int>>(0);
    for (std::size_t n = 0; n < photos.size(); ++n) {
        Answer file = Answer::file(std::span(reinterpret_cast<const std::uint8_t*>(photos[n].content.data()),
                                             photos[n].content.size()), false);
        file.status = photos[n].status;
        if (n == 7) {
            file.body = std::string(std::size_t{1} << 20, 'x');
            file.repeat = 51;
        }
        open.services.server.route("GET", "/files/" + photos[n].guid + "/" + photos[n].name,
                                   [file, running, most](const ICloudServices::Request&) {
                                       const int now = ++*running;
                                       int seen = most->load();
                                       while (now > seen && !most->compare_exchange_weak(seen, now)) {
                                       }
                                       QThread::msleep(150);
                                       --*running;
                                       return file;
                                   });
    }
    OpenSheet sheet(open.session, albumLink);
    sheet.showAndWait();

    std::vector<Progress> seen;
    QObject::connect(&sheet.model(), &ICloudImportModel::changed, [&] {
        if (const auto progress = sheet.model().progress(); progress && (seen.empty() || seen.back() != *progress))
            seen.push_back(*progress);
    });
    QStringList jobs;
    QObject::connect(&open.session, &StudioSession::jobChanged, [&] { jobs << open.session.job().message; });
    sheet.view->addButton().click();
    QCOMPARE(sheet.model().progress(), std::optional<Progress>(Progress{0, 10}));
    QVERIFY(!sheet.view->linkField().isEnabled());
    QVERIFY(!sheet.view->addButton().isEnabled());
    QVERIFY(sheet.shows(sheet.view->progressBar()));
    QCOMPARE(sheet.view->progressLabel().text(), QStringLiteral("Downloading 0 of 10…"));
    QTRY_COMPARE(sheet.closed, 1);
    QCOMPARE(seen.back(), (Progress{10, 10}));
    QCOMPARE(seen.size(), std::size_t{11});
    QVERIFY(testing::waitUntilIdle(open.session));
    QCOMPARE(jobs.value(0), QStringLiteral("Adding files…"));
    QCOMPARE(open.session.notice(),
             std::optional<Notice>(Notice{"8 photos saved in To review. 2 files could not be downloaded from iCloud.", true}));
    QCOMPARE(open.session.uploads("staged").size(), std::size_t{8});
    // The date the service gave stands for a photo without one of its own.
    bool dated = false;
    for (const JSON& upload : open.session.uploads("staged"))
        dated = dated || upload["date"].value_or(JSON()).asString().value_or("").starts_with("2019-07-14");
    QVERIFY(dated);
    // The import removes the folder as it ends.
    QTRY_VERIFY(downloadFolders().empty());

    // Four at a time, never more.
    QCOMPARE(most->load(), ICloudImportModel::concurrentDownloads);
}

void ICloudImportSheetTest::keepsEqualNamesApart()
{
    ICloudProject open;
    std::vector<SharedPhoto> photos = photosNamed(2, "g");
    photos[0].name = photos[1].name = "IMG.jpg";
    open.services.publishSharedAlbum(token, "Summer", photos);
    OpenSheet sheet(open.session, albumLink);
    sheet.showAndWait();

    // The import waits for the project, so that the downloaded files can be seen.
    auto lock = std::make_optional(ProjectLock::acquire(open.project.root()));
    sheet.model().startDownload();
    QTRY_COMPARE(sheet.closed, 1);
    QTRY_COMPARE(open.session.job().message, QStringLiteral("Adding 1/2: IMG.jpg"));
    const auto folders = downloadFolders();
    QCOMPARE(folders.size(), std::size_t{1});
    QVERIFY(folders[0].filename().string().size() == std::string("icloud-").size() + 36);
    QVERIFY(fs::is_regular_file(folders[0] / "0000" / "IMG.jpg"));
    QVERIFY(fs::is_regular_file(folders[0] / "0001" / "IMG.jpg"));
    QVERIFY(!fs::exists(folders[0] / "0000" / ".partial"));
    QCOMPARE(fs::status(folders[0]).permissions() & fs::perms::all, fs::perms::owner_all);
    lock.reset();
    QVERIFY(testing::waitUntilIdle(open.session));
    QCOMPARE(open.session.notice(), std::optional<Notice>(Notice{"2 photos saved in To review.", false}));
}

void ICloudImportSheetTest::leavesOutTooLargeFiles()
{
    ICloudProject open;
    // Only videos over 2 GiB: nothing is fetched, nothing counted.
    std::vector<SharedPhoto> videos;
    for (int n = 0; n < 3; ++n)
        videos.push_back({.guid = "v" + std::to_string(n), .name = "v.mov", .video = true,
                          .announced = ICloudImportModel::largestVideo + 1});
    open.services.publishSharedAlbum(token, "Films", videos);
    OpenSheet sheet(open.session, albumLink);
    sheet.showAndWait();
    QCOMPARE(sheet.view->addButton().text(), QStringLiteral("Add 3 files"));
    sheet.model().startDownload();
    QCOMPARE(sheet.model().progress(), std::optional<Progress>(Progress{0, 0}));
    QCOMPARE(sheet.view->progressLabel().text(), QStringLiteral("Downloading 0 of 0…"));
    QCOMPARE(sheet.view->progressBar().maximum(), 1);
    QTRY_VERIFY(!sheet.model().progress());
    QCOMPARE(sheet.model().error(), std::optional<QString>(nothingDownloaded));
    QVERIFY(sheet.view->addButton().isEnabled());
    QCOMPARE(sheet.closed, 0);
    QVERIFY(downloadFolders().empty());
    for (const auto& request : open.services.server.requests())
        QVERIFY(!request.path.starts_with("/files/"));

    // Exactly the limit stays in; every item failing gives the same message.
    OpenSheet again(open.session, albumLink);
    std::vector<SharedPhoto> exact{{.guid = "p", .name = "p.jpg", .announced = ICloudImportModel::largestPhoto, .status = 500}};
    open.services.publishSharedAlbum(token, "Exact", exact);
    again.showAndWait();
    again.model().startDownload();
    QCOMPARE(again.model().progress(), std::optional<Progress>(Progress{0, 1}));
    QTRY_VERIFY(!again.model().progress());
    QCOMPARE(again.model().error(), std::optional<QString>(nothingDownloaded));
}

void ICloudImportSheetTest::cancelRemovesTheFolder()
{
    ICloudProject open;
    std::vector<SharedPhoto> photos = photosNamed(6, "g");
    open.services.publishSharedAlbum(token, "Summer", photos);
    // The files drip in.
    for (const SharedPhoto& photo : photos) {
        Answer slow;
        slow.body = "x";
        slow.repeat = 600;
        slow.pause = std::chrono::milliseconds(50);
        slow.contentType = "image/jpeg";
        open.services.serveFile("/files/" + photo.guid + "/" + photo.name, slow);
    }
    OpenSheet sheet(open.session, albumLink);
    sheet.showAndWait();
    sheet.model().startDownload();
    QTRY_COMPARE(downloadFolders().size(), std::size_t{1});
    QTest::qWait(200);
    // Escape is Cancel: the sheet closes at once, the files stop, the folder goes, nothing is imported.
    QTest::keyClick(&sheet.view->linkField(), Qt::Key_Escape);
    QCOMPARE(sheet.closed, 1);
    QTRY_VERIFY_WITH_TIMEOUT(downloadFolders().empty(), 10000);
    testing::settle();
    QVERIFY(!open.session.job().busy);
    QVERIFY(open.session.uploads("staged").empty());
    std::size_t files = 0;
    for (const auto& request : open.services.server.requests())
        files += request.path.starts_with("/files/") ? 1 : 0;
    QVERIFY(files <= static_cast<std::size_t>(ICloudImportModel::concurrentDownloads));
}

void ICloudImportSheetTest::waitsWhenTheProjectIsBusyAtTheEnd()
{
    ICloudProject open;
    open.services.publishSharedAlbum(token, "Summer", photosNamed(3, "g"));
    OpenSheet sheet(open.session, albumLink);
    sheet.showAndWait();
    // Another job starts while the files come in.
    open.session.setJob(StudioSession::Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("palette")});
    sheet.model().startDownload();
    QTRY_VERIFY(!sheet.model().progress());
    QCOMPARE(sheet.model().error(), std::optional<QString>("Wait for the current operation, then add your photos."));
    QCOMPARE(sheet.closed, 0);
    QVERIFY(downloadFolders().empty());
    QVERIFY(!sheet.view->addButton().isEnabled());
    // Once the project is free, Add works again.
    open.session.setJob(StudioSession::Job{false, QStringLiteral("Ready"), std::nullopt, std::nullopt});
    QVERIFY(sheet.view->addButton().isEnabled());
    sheet.view->addButton().click();
    QTRY_COMPARE(sheet.closed, 1);
    QVERIFY(testing::waitUntilIdle(open.session));
    QCOMPARE(open.session.notice(), std::optional<Notice>(Notice{"3 photos saved in To review.", false}));
}

void ICloudImportSheetTest::picturesTheSheet()
{
    for (const auto& look : testing::looks) {
        installInterfaceLanguage(look.language);
        Appearance::shared().setOverride(look.dark);
        const QString suffix = QStringLiteral("-") + testing::lookName(look);
        ICloudProject open;
        std::vector<SharedPhoto> photos = photosNamed(5, "g");
        photos[1].video = true;
        photos[1].name = "clip.mov";
        open.services.publishSharedAlbum(token, "Sommer am See", photos);
        open.services.onResolve(Answer::json(ICloudServices::resolved(ICloudServices::databasePartition, "t", "",
                                                                      "Ann", "Lee", JSON::number("1735732800000"))));
        const std::string file = open.services.serveFile("/m/a.jpg", Answer::file({}, false));
        open.services.onQuery({ICloudServices::page({ICloudServices::masterRecord({.name = "M1", .downloadURL = file, .size = 3100000})})});

        OpenSheet shared(open.session, albumLink);
        shared.showAndWait();
        testing::saveScreenshot(shared.sheet, "icloud-import-shared-album" + suffix);

        OpenSheet originals(open.session, photosLink);
        originals.showAndWait();
        testing::saveScreenshot(originals.sheet, "icloud-import-icloud-link" + suffix);

        OpenSheet failed(open.session, QStringLiteral("https://www.icloud.test/sharedalbum/#B0zzzzzzzzzz"));
        failed.showAndWait();
        QVERIFY(failed.model().error());
        testing::saveScreenshot(failed.sheet, "icloud-import-error" + suffix);

        OpenSheet words(open.session, QStringLiteral("see you soon"));
        words.sheet.show();
        QVERIFY(QTest::qWaitForWindowExposed(&words.sheet));
        testing::saveScreenshot(words.sheet, "icloud-import-not-a-link" + suffix);

        // Downloading: two files are in, the others drip in until the sheet is cancelled.
        for (std::size_t n = 2; n < photos.size(); ++n) {
            Answer slow;
            slow.body = "x";
            slow.repeat = 400;
            slow.pause = std::chrono::milliseconds(50);
            open.services.serveFile("/files/" + photos[n].guid + "/" + photos[n].name, slow);
        }
        shared.model().startDownload();
        QTRY_COMPARE(shared.model().progress(), std::optional<Progress>(Progress{2, 5}));
        testing::saveScreenshot(shared.sheet, "icloud-import-downloading" + suffix);
        shared.model().cancel();
    }
    Appearance::shared().setOverride(std::nullopt);
    installInterfaceLanguage("en");
}

RIRAZOVAR_QT_TEST(ICloudImportSheetTest)

}  // namespace rirazovar

#include "icloud_import_sheet_test.moc"
