#include <QClipboard>
#include <QFileSystemModel>
#include <QGuiApplication>
#include <QItemSelectionModel>
#include <QListView>
#include <QTest>

#include "app/friends/upload_zone.h"
#include "tests/app/friends/friends_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::UploadsProject;
using Job = StudioSession::Job;

namespace {

// Selects the items in the panel's list, as a user who picks them does, once the panel has read its
// folder.
bool selectInPanel(UploadPanel& panel, const std::vector<fs::path>& items)
{
    auto* list = panel.findChild<QListView*>(QStringLiteral("listView"));
    auto* files = panel.findChild<QFileSystemModel*>();
    if (list == nullptr || files == nullptr)
        return false;
    // The folder's whole listing, sorted as the panel shows it (the sort follows the reading).
    const QString shown = panel.directory().absolutePath();
    const auto entries = std::distance(fs::directory_iterator(shown.toStdString()), fs::directory_iterator());
    if (!QTest::qWaitFor([&] { return files->rowCount(files->index(shown)) == entries; }, 5000))
        return false;
    QTest::qWait(50);
    for (const fs::path& item : items) {
        const QString path = QString::fromStdString(item.string());
        if (!QTest::qWaitFor([&] { return files->index(path).isValid(); }, 5000))
            return false;
        list->selectionModel()->select(files->index(path), QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    return true;
}

}  // namespace

class UploadZoneTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void enablesItsButtonsWhileEditingIsPossible();
    void offersTheKindsTheImportTakes();
    void importsWhatThePanelChoseInItsOrder();
    void opensTheICloudSheetWithALinkFromTheClipboard();
};

void UploadZoneTest::enablesItsButtonsWhileEditingIsPossible()
{
    testing::TemporaryHome home;
    UploadsProject project;
    StudioSession& session = project.session();
    UploadZone zone(session);
    const struct {
        bool busy;
        std::optional<const char*> printStatus;
        bool enabled;
    } cases[] = {
        {false, std::nullopt, true},
        {true, std::nullopt, false},
        {false, "rendering", false},
        {false, "paused", true},
        {false, "queued", false},
        {false, std::nullopt, true},
    };
    for (const auto& c : cases) {
        session.setJob(Job{c.busy, c.busy ? QStringLiteral("Working…") : QStringLiteral("Ready"), std::nullopt, std::nullopt});
        session.setPrintJob(c.printStatus ? std::optional(JSON::object({{"status", *c.printStatus}})) : std::nullopt);
        QCOMPARE(zone.chooseButton().isEnabled(), c.enabled);
        QCOMPARE(zone.iCloudButton().isEnabled(), c.enabled);
    }
}

void UploadZoneTest::offersTheKindsTheImportTakes()
{
    const auto& types = UploadZone::allowedTypes();
    QCOMPARE(types.size(), std::size_t{12});
    QCOMPARE(QString(types[10].name), QStringLiteral("folder"));
    QCOMPARE(QString(types[11].name), QStringLiteral("M4V video"));
    const QStringList patterns = UploadZone::nameFilter().split(' ');
    for (const char* pattern :
         {"*.jpg", "*.JPEG", "*.png", "*.heic", "*.HEIF", "*.tiff", "*.webp", "*.mp4", "*.MOV", "*.m4v", "*.zip"})
        QVERIFY2(patterns.contains(QString::fromLatin1(pattern)), pattern);
    QCOMPARE(patterns.count(QStringLiteral("*.m4v")), 1);
    QVERIFY(!patterns.contains(QStringLiteral("*.pdf")));
}

void UploadZoneTest::importsWhatThePanelChoseInItsOrder()
{
    testing::TemporaryHome home;
    UploadsProject project;
    StudioSession& session = project.session();
    UploadZone zone(session);
    std::vector<std::vector<fs::path>> imports;
    zone.importFiles = [&imports](StudioSession& into, const std::vector<fs::path>& items) {
        imports.push_back(items);
        sessionFileImport()(into, items);
    };
    testing::TemporaryFolder folder;
    testing::writePhoto(folder.path() / "c.jpg", 3);
    testing::writePhoto(folder.path() / "a.jpg", 1);
    testing::writePhoto(folder.path() / "b.jpg", 2);
    testing::writePhoto(folder.path() / "album" / "z.jpg", 4);

    // Cancelled: nothing happens.
    zone.chooseFiles();
    QPointer<UploadPanel> panel = zone.panel();
    QVERIFY(panel != nullptr);
    QVERIFY(panel->isVisible());
    QVERIFY(!panel->isModal());
    QCOMPARE(panel->fileMode(), QFileDialog::ExistingFiles);
    panel->reject();
    QCoreApplication::processEvents();
    QVERIFY(!session.job().busy);
    QVERIFY(imports.empty());
    QTRY_VERIFY(panel.isNull());

    // A folder and three photos, chosen together in whatever order: one import, in the panel's order.
    zone.chooseFiles();
    panel = zone.panel();
    panel->setDirectory(QString::fromStdString(folder.path().string()));
    QVERIFY(selectInPanel(*panel, {folder.path() / "c.jpg", folder.path() / "album", folder.path() / "a.jpg",
                                   folder.path() / "b.jpg"}));
    const std::vector<fs::path> listed{folder.path() / "album", folder.path() / "a.jpg", folder.path() / "b.jpg",
                                       folder.path() / "c.jpg"};
    QCOMPARE(panel->selectedItems(), listed);
    panel->accept();
    QCOMPARE(panel->chosenItems(), listed);
    QVERIFY(imports.empty());  // the import starts from the event loop
    QTRY_COMPARE(imports, std::vector<std::vector<fs::path>>{listed});
    QCOMPARE(session.job().message, QStringLiteral("Adding files…"));
    QVERIFY(testing::waitUntilIdle(session));
    QCoreApplication::processEvents();
    QCOMPARE(testing::uploadNames(session, "staged").size(), 4);

    // Editing stopped while the panel was open: what it chose is left alone.
    zone.chooseFiles();
    panel = zone.panel();
    panel->setDirectory(QString::fromStdString(folder.path().string()));
    QVERIFY(selectInPanel(*panel, {folder.path() / "album"}));
    session.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")});
    panel->accept();
    QCoreApplication::processEvents();
    QCOMPARE(imports.size(), std::size_t{2});
    QCOMPARE(session.job().message, QStringLiteral("Working…"));
    QCOMPARE(testing::uploadNames(session, "staged").size(), 4);
}

void UploadZoneTest::opensTheICloudSheetWithALinkFromTheClipboard()
{
    testing::TemporaryHome home;
    testing::StandInLinkFinder finder;
    UploadsProject project;
    StudioSession& session = project.session();
    UploadZone zone(session);
    const QString greeting = QStringLiteral("Hello! Here are the photos: https://www.icloud.com/sharedalbum/#B0Z5qXGF1GdWWsq");
    const struct {
        QString clipboard;
        QString text;
    } cases[] = {
        {greeting, greeting},
        {QStringLiteral("https://example.com/holiday/"), QString()},
        {QString(), QString()},
    };
    std::optional<QUuid> before;
    for (const auto& c : cases) {
        QGuiApplication::clipboard()->setText(c.clipboard);
        zone.iCloudButton().click();
        QVERIFY(session.iCloudImport().has_value());
        QCOMPARE(session.iCloudImport()->text, c.text);
        // Every request is a new one.
        QVERIFY(session.iCloudImport()->id != before);
        before = session.iCloudImport()->id;
    }
}

RIRAZOVAR_QT_TEST(UploadZoneTest)

}  // namespace rirazovar

#include "upload_zone_test.moc"
