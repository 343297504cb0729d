#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QtConcurrent/QtConcurrentRun>
#include <filesystem>
#include <fstream>
#include <memory>

#include "app/base/interface_language.h"
#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/private_temporary.h"
#include "engine/core/project_lock.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"
#include "tests/support/zip_fixtures.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::SessionProject;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;
using Paths = std::vector<fs::path>;

namespace {

// A photo file of its own picture for every key.
fs::path writePhoto(const fs::path& path, std::int64_t key)
{
    fs::create_directories(path.parent_path());
    testing::writeJpeg(path, testing::sceneImage(key, 120, 90));
    return path;
}

fs::path writeText(const fs::path& path, const std::string& text)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
    return path;
}

// A file of that many bytes that takes no room on the disk.
fs::path writeSparse(const fs::path& path, std::uintmax_t size)
{
    std::ofstream(path, std::ios::binary).close();
    fs::resize_file(path, size);
    return path;
}

// The uploads of the manifest as stored now.
std::vector<JSON> storedUploads(const SessionProject& project)
{
    std::vector<JSON> uploads;
    const JSON manifest = project.store().rawManifest();
    for (const JSON& photo : arrayMember(manifest, "photos"))
        if (stringMember(photo, "source_kind") == "upload")
            uploads.push_back(photo);
    return uploads;
}

// The job's messages as the session announces them.
struct JobMessages {
    explicit JobMessages(StudioSession& session)
    {
        QObject::connect(&session, &StudioSession::jobChanged, &session, [this, &session] { seen << session.job().message; });
    }
    QStringList seen;
};

// What a completion was told, once it was.
struct Told {
    std::optional<Paths> files;
    [[nodiscard]] std::function<void(const Paths&)> completion()
    {
        return [this](const Paths& processed) { files = processed; };
    }
};

StudioSession::ImportRun runFor(StudioSession& session, Paths items)
{
    return StudioSession::ImportRun{
        .items = std::move(items),
        .ownFiles = true,
        .cleanupFolder = std::nullopt,
        .session = &session,
        .completion = {},
        .videoExtensions = StudioSession::videoExtensions(),
        .tile = std::nullopt,
        .store = session.store(),
        .dates = {},
        .senders = {},
        .note = std::nullopt,
    };
}

// Starts a run in a task of its own, as the friends' features do.
void startRun(StudioSession::ImportRun run)
{
    static_cast<void>(QtConcurrent::run([run = std::move(run)]() mutable { StudioSession::importFilesTask(std::move(run)); }));
}

// The entries of the private temporary folder, where archives are unpacked.
std::vector<std::string> privateEntries()
{
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(privateTemporaryFolder()))
        names.push_back(entry.path().filename().string());
    return names;
}

QFileDialog* visibleFileDialog()
{
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<QFileDialog*>(widget); dialog && dialog->isVisible())
            return dialog;
    return nullptr;
}

}  // namespace

class StudioSessionImportTest : public QObject {
    Q_OBJECT
private slots:
    // English's catalogue gives the texts with a count their singular.
    void initTestCase() { installInterfaceLanguage("en"); }
    void cleanup() { testing::settle(); }

    void summarisesAMixedDrop();
    void takesAThousandFilesAndNoMore();
    void judgesAnImageBySizeBeforeReadingIt();
    void importsVideos();
    void showsANoteAloneAndRemovesTheFolders();
    void stopsAZipBombAndSaysWhy();
    void putsAChosenPhotoIntoTheTile();
    void tellsTheCompletionTheFilesInTheOrderHandled();
    void waitsForTheProjectAndKeepsAnEditMadeMeanwhile();
    void aRunOutlivesItsSession();
    void choosesAPhotoForTheSelectedTile();
};

void StudioSessionImportTest::summarisesAMixedDrop()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path outside = project.outside();
    const fs::path first = writePhoto(outside / "a.jpg", 1);
    session.importFiles({first});
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"1 photo saved in To review.", false}));

    // Three new photos in a folder, the first again under another name, and a file that is no image.
    writePhoto(outside / "drop" / "b.jpg", 2);
    writePhoto(outside / "drop" / "c.jpg", 3);
    writePhoto(outside / "drop" / "d.jpg", 4);
    fs::copy_file(first, outside / "a-again.jpg");
    writeText(outside / "broken.jpg", "no picture here");
    session.setRequestedTab(std::nullopt);
    session.setNoticeUndoable(true);
    JobMessages messages(session);
    session.importFiles({outside / "drop", outside / "a-again.jpg", outside / "broken.jpg"});
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(messages.seen, (QStringList{"Adding files…", "Adding 1/5: a-again.jpg", "Adding 2/5: b.jpg", "Adding 3/5: broken.jpg",
                                         "Adding 4/5: c.jpg", "Adding 5/5: d.jpg", "Ready"}));
    QCOMPARE(session.job(), (Job{false, "Ready", std::nullopt, std::nullopt}));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"3 photos saved in To review. 1 already in the collection. "
                                                            "1 could not be added: broken.jpg: cannot identify image file",
                                                            true}));
    QVERIFY(!session.noticeUndoable());
    QCOMPARE(session.requestedTab(), std::optional<QString>("uploads"));
    // Published: the documents were read again.
    QCOMPARE(session.uploads("staged").size(), std::size_t{4});
    QCOMPARE(storedUploads(project).size(), std::size_t{4});
    QVERIFY(engine.calls().empty());
}

void StudioSessionImportTest::takesAThousandFilesAndNoMore()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path many = project.outside() / "many";
    const fs::path photo = writePhoto(project.outside() / "extra.jpg", 7);
    fs::create_directories(many);
    Paths files;
    for (int n = 0; n < 1000; ++n) {
        files.push_back(many / (std::to_string(n) + ".jpg"));
        fs::copy_file(photo, files.back());
    }

    // 1001 files, also when the count is reached only by expanding a folder: refused whole.
    Paths listed = files;
    listed.push_back(photo);
    for (const Paths& items : {listed, Paths{many, photo}}) {
        Told told;
        auto run = runFor(session, items);
        run.completion = told.completion();
        startRun(std::move(run));
        QTRY_VERIFY(told.files.has_value());
        QCOMPARE(*told.files, Paths{});
        QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Please add up to 1000 files at a time.", true}));
        QCOMPARE(session.job(), (Job{false, "Ready", std::nullopt, std::nullopt}));
        QVERIFY(storedUploads(project).empty());
        session.setNotice(std::nullopt);
    }

    // 1000: every one is handled (one photo, the others the same again).
    Told told;
    auto run = runFor(session, {many});
    run.completion = told.completion();
    startRun(std::move(run));
    QTRY_VERIFY_WITH_TIMEOUT(told.files.has_value(), 120000);
    QCOMPARE(told.files->size(), std::size_t{1000});
    QTRY_COMPARE(session.notice(), std::optional<Notice>(Notice{"1 photo saved in To review. 999 already in the collection.", false}));
    QCOMPARE(storedUploads(project).size(), std::size_t{1});
}

void StudioSessionImportTest::judgesAnImageBySizeBeforeReadingIt()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    // Exactly 50 MB passes the session and reaches the engine, which finds no image in it; a byte more
    // is refused before the file is read (the engine would word it otherwise).
    const fs::path exact = writeSparse(project.outside() / "exact.jpg", 52'428'800);
    const fs::path over = writeSparse(project.outside() / "over.jpg", 52'428'801);
    session.importFiles({exact, over});
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"2 could not be added: exact.jpg: cannot identify image file; "
                                                            "over.jpg: Larger than 50 MB.",
                                                            true}));
}

void StudioSessionImportTest::importsVideos()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path outside = project.outside();
    testing::writeClip(outside / "clip.mp4", testing::Clip{});
    testing::Clip shorter;
    shorter.seconds = 0.5;
    testing::writeClip(outside / "other.mov", shorter);
    fs::rename(outside / "other.mov", outside / "OTHER.MOV");  // a video in any case
    session.importFiles({outside / "clip.mp4", outside / "OTHER.MOV"});
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"2 videos saved for a future presentation.", false}));
    QCOMPARE(session.videos().size(), std::size_t{2});
    QVERIFY(storedUploads(project).empty());
    QCOMPARE(session.requestedTab(), std::optional<QString>("uploads"));

    // The same video again, and a file of a video extension that the video import does not take.
    writeText(outside / "film.webm", "not a film");
    session.importFiles({outside / "clip.mp4", outside / "film.webm"});
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"1 already in the collection. "
                                                            "1 could not be added: film.webm: Use MP4, MOV or M4V videos.",
                                                            true}));
    QCOMPARE(session.videos().size(), std::size_t{2});

    // A name as long as a file's name may be goes in by its extension, kept to its first 180 characters.
    testing::Clip third;
    third.seconds = 0.7;
    const std::string longName = std::string(246, 'v') + ".mov";
    testing::writeClip(outside / longName, third);
    session.importFiles({outside / longName});
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"1 video saved for a future presentation.", false}));
    QCOMPARE(session.videos().size(), std::size_t{3});
    QCOMPARE(session.videos().back()["filename"]->asString(), std::optional<std::string>(std::string(180, 'v')));
}

void StudioSessionImportTest::showsANoteAloneAndRemovesTheFolders()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path download = project.outside() / "drop-link";
    writeText(download / "notes.txt", "left behind");

    // Nothing to import but a note: the note alone, as an error.
    Told told;
    auto run = runFor(session, {});
    run.ownFiles = false;
    run.cleanupFolder = download;
    run.note = "2 files could not be downloaded from iCloud.";
    run.completion = told.completion();
    startRun(std::move(run));
    QTRY_VERIFY(told.files.has_value());
    QCOMPARE(*told.files, Paths{});
    QTRY_COMPARE(session.notice(), std::optional<Notice>(Notice{"2 files could not be downloaded from iCloud.", true}));
    QTRY_VERIFY(!fs::exists(download));

    // Nothing at all: said so, not as an error. Others' files that are no media are passed over.
    writeText(download / "notes.txt", "left behind");
    run = runFor(session, {download / "notes.txt"});
    run.ownFiles = false;
    startRun(std::move(run));
    QTRY_COMPARE(session.notice(), std::optional<Notice>(Notice{"Nothing was added.", false}));
    QCOMPARE(session.requestedTab(), std::optional<QString>("uploads"));
    QVERIFY(fs::exists(download / "notes.txt"));  // no cleanup folder given
}

void StudioSessionImportTest::stopsAZipBombAndSaysWhy()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path outside = project.outside();
    // A photo, then a "photo" of 270 MiB that a few hundred kilobytes of zip hold, then another photo.
    testing::writeZip(outside / "holiday.zip", {{"1.jpg", testing::readText(writePhoto(outside / "one.jpg", 5))},
                                                {"2.jpg", std::string(std::size_t{270} << 20, '\0')},
                                                {"3.jpg", testing::readText(writePhoto(outside / "three.jpg", 6))}});
    QVERIFY(fs::file_size(outside / "holiday.zip") < (std::uintmax_t{1} << 20));
    session.importFiles({outside / "holiday.zip"});
    QVERIFY(testing::waitUntilIdle(session, 120000));
    QCOMPARE(session.notice(),
             std::optional<Notice>(Notice{"1 photo saved in To review. A .zip was not unpacked completely: it grows to "
                                          "far more than its own size, which archives of photos and videos never do. "
                                          "The files unpacked until then are added.",
                                          true}));
    QCOMPARE(storedUploads(project).size(), std::size_t{1});
    // What was unpacked is gone with the run.
    QCOMPARE(privateEntries(), std::vector<std::string>{});
}

void StudioSessionImportTest::putsAChosenPhotoIntoTheTile()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());  // the engine's own actions
    const fs::path outside = project.outside();
    const fs::path photo = writePhoto(outside / "a.jpg", 1);
    session.importFiles({photo});
    QVERIFY(testing::waitUntilIdle(session));
    const std::string uploaded = *storedUploads(project).front()["id"]->asString();
    QVERIFY(!session.slot(uploaded));

    // A photo the project has and no tile shows: that photo goes into the tile.
    fs::copy_file(photo, outside / "a-copy.jpg");
    session.setRequestedTab(std::nullopt);
    session.setSelectedSlot(2);
    session.importFiles({outside / "a-copy.jpg"}, 2);
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.photoID(2), std::optional<std::string>(uploaded));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Replaced. All new uploads have been reviewed.", false}));
    QVERIFY(session.noticeUndoable());
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());
    QCOMPARE(session.requestedTab(), std::optional<QString>());
    QCOMPARE(storedUploads(project).size(), std::size_t{1});

    // The same photo for another tile: it is in the mosaic already, and stays where it is.
    const JSON before = project.current();
    session.importFiles({photo}, 5);
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"That photo is already in the mosaic. It has not been duplicated.", true}));
    QVERIFY(!session.noticeUndoable());
    QVERIFY(project.current() == before);
    QCOMPARE(session.job(), (Job{false, "Ready", std::nullopt, std::nullopt}));

    // A new photo goes into the project and into the tile.
    session.importFiles({writePhoto(outside / "new.jpg", 2)}, 7);
    QVERIFY(testing::waitUntilIdle(session));
    const auto uploads = storedUploads(project);
    QCOMPARE(uploads.size(), std::size_t{2});
    QCOMPARE(session.photoID(7), uploads.back()["id"]->asString());

    // A video cannot go into a tile: refused, summarised, no tab asked for.
    testing::writeClip(outside / "clip.mp4", testing::Clip{});
    const JSON layout = project.current();
    session.importFiles({outside / "clip.mp4"}, 3);
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"1 could not be added: clip.mp4: Videos cannot replace a mosaic "
                                                            "photo. Add them with Choose files instead.",
                                                            true}));
    QCOMPARE(session.requestedTab(), std::optional<QString>());
    QVERIFY(project.current() == layout);
    QVERIFY(session.videos().empty());
}

void StudioSessionImportTest::tellsTheCompletionTheFilesInTheOrderHandled()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path outside = project.outside();
    const fs::path download = outside / "download";
    const fs::path two = writePhoto(download / "2.jpg", 2);
    const fs::path ten = writePhoto(download / "10.jpg", 10);
    fs::copy_file(two, download / "y.jpg");  // the same photo again
    writeText(download / "bad.jpg", "no picture");
    testing::writeTiff(download / "scan.tif", testing::sceneImage(3, 40, 30));
    const fs::path z = writePhoto(download / "z.jpg", 26);
    testing::writeZip(download / "more.zip", {{"inside.jpg", testing::readText(two)}});

    // Friends' files: archives stay shut, and a TIFF is not taken from others.
    Told told;
    auto run = runFor(session, {z, download / "more.zip", download / "bad.jpg", download / "scan.tif", download / "y.jpg", two, ten});
    run.ownFiles = false;
    run.dates = {{z, "2020-05-01T10:00:00"}};
    run.senders = {{z, "Anna"}, {ten, "Ben"}};
    run.cleanupFolder = download;
    run.completion = told.completion();
    startRun(std::move(run));
    QTRY_VERIFY(told.files.has_value());
    QCOMPARE(*told.files, (Paths{two, ten, download / "y.jpg", z}));
    QTRY_COMPARE(session.notice(),
                 std::optional<Notice>(Notice{"3 photos saved in To review. 1 already in the collection. 2 could not be added: "
                                              "bad.jpg: cannot identify image file; scan.tif: Photos from friends and shared "
                                              "links can be JPEG, PNG or HEIC.",
                                              true}));
    QTRY_VERIFY(!fs::exists(download));
    const auto uploads = storedUploads(project);
    QCOMPARE(uploads.size(), std::size_t{3});
    QCOMPARE(uploads[1]["sender"], std::optional<JSON>("Ben"));
    QCOMPARE(uploads[2]["sender"], std::optional<JSON>("Anna"));
    QCOMPARE(uploads[2]["date"], std::optional<JSON>("2020-05-01T10:00:00"));
    QCOMPARE(uploads[0]["sender"], std::optional<JSON>());
}

void StudioSessionImportTest::waitsForTheProjectAndKeepsAnEditMadeMeanwhile()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path one = writePhoto(project.outside() / "one.jpg", 1);
    const fs::path two = writePhoto(project.outside() / "two.jpg", 2);

    // Another writer holds the project: the run waits at its first file.
    auto lock = std::make_optional(ProjectLock::acquire(project.root()));
    session.importFiles({one, two});
    QTRY_COMPARE(session.job().message, QString("Adding 1/2: one.jpg"));
    QTest::qWait(200);
    QVERIFY(storedUploads(project).empty());
    // That writer changes the manifest; a removal made meanwhile waits for the job.
    project.setPhotoMember("photo-03", "score", 0.01);
    session.removePhotos({"photo-05"});
    lock.reset();
    QVERIFY(testing::waitUntilIdle(session));

    const JSON manifest = project.store().rawManifest();
    QCOMPARE(storedUploads(project).size(), std::size_t{2});
    QCOMPARE(*(*manifest["photos"]->asArray())[3]["score"]->asDouble(), 0.01);
    // The end of an import sends no waiting removal.
    testing::settle();
    QCOMPARE(session.pendingRemoval(), StudioSession::PhotoIDs{"photo-05"});
    QVERIFY(engine.calls().empty());
}

void StudioSessionImportTest::aRunOutlivesItsSession()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    auto session = std::make_unique<StudioSession>(project.root(), engine.call());
    const fs::path outside = project.outside();
    testing::writeZip(outside / "photos.zip", {{"inside.jpg", testing::readText(writePhoto(outside / "source.jpg", 1))}});
    const fs::path other = writePhoto(outside / "other.jpg", 2);
    const fs::path download = outside / "download";
    writeText(download / "kept.txt", "until the end");
    const auto before = privateEntries();

    auto lock = std::make_optional(ProjectLock::acquire(project.root()));
    Told told;
    auto run = runFor(*session, {outside / "photos.zip", other});
    run.cleanupFolder = download;
    run.completion = told.completion();
    startRun(std::move(run));
    QTRY_COMPARE(session->job().message, QString("Adding 1/2: inside.jpg"));
    QVERIFY(privateEntries().size() == before.size() + 1);  // the archive, unpacked
    session.reset();
    lock.reset();

    // The run goes on: the files go into the project, the caller hears of them, the folders go.
    QTRY_VERIFY(told.files.has_value());
    QCOMPARE(told.files->size(), std::size_t{2});
    QCOMPARE(told.files->back(), other);
    QTRY_VERIFY(!fs::exists(download));
    QTRY_COMPARE(privateEntries(), before);
    QCOMPARE(storedUploads(project).size(), std::size_t{2});
}

void StudioSessionImportTest::choosesAPhotoForTheSelectedTile()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const fs::path photo = writePhoto(project.outside() / "chosen.jpg", 1);

    // No tile selected: nothing to choose for.
    session.chooseFileForSelectedTile();
    QVERIFY(visibleFileDialog() == nullptr);

    session.setSelectedSlot(4);
    session.chooseFileForSelectedTile();
    QFileDialog* dialog = visibleFileDialog();
    QVERIFY(dialog != nullptr);
    QCOMPARE(dialog->windowTitle(), QString("Choose a photo to put in this tile. The original file is kept in the project."));
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->windowModality(), Qt::NonModal);
    QVERIFY(dialog->parentWidget() == nullptr);
    for (const char* pattern : {"*.jpg", "*.jpeg", "*.png", "*.heic", "*.tif", "*.tiff", "*.webp", "*.JPG"})
        QVERIFY2(dialog->nameFilters().join(' ').split(QRegularExpression("[ ()]")).contains(pattern), pattern);
    QVERIFY(!dialog->nameFilters().join(' ').contains("mp4"));
    dialog->setDirectory(QString::fromStdString(project.outside().string()));
    dialog->resize(720, 420);
    QTest::qWait(300);  // the folder's files are listed as they are read
    testing::saveScreenshot(*dialog, "tile-photo-panel");

    // The tile selected when the dialog opened receives the photo.
    session.setSelectedSlot(1);
    // Typed into the name field, as selectFile() leaves a field that has the focus alone.
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    QVERIFY(name != nullptr);
    name->setText(QString::fromStdString(photo.string()));
    static_cast<QDialog*>(dialog)->accept();
    QTRY_COMPARE(engine.calls().size(), std::size_t{1});
    QVERIFY(testing::waitUntilIdle(session));
    const std::string uploaded = *storedUploads(project).front()["id"]->asString();
    QCOMPARE(engine.calls()[0].action, std::string("replace"));
    QCOMPARE(engine.calls()[0].payload.pythonFileText(),
             JSON::object({{"slot", 4}, {"replacement", uploaded}, {"layout_id", *session.layout()["id"]}}).pythonFileText());

    // Cancelled: nothing.
    session.setSelectedSlot(2);
    session.chooseFileForSelectedTile();
    dialog = visibleFileDialog();
    QVERIFY(dialog != nullptr);
    dialog->reject();
    testing::settle();
    QVERIFY(!session.job().busy);
    QCOMPARE(engine.calls().size(), std::size_t{1});
}

RIRAZOVAR_QT_TEST(StudioSessionImportTest)

}  // namespace rirazovar

#include "studio_session_import_test.moc"
