#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <QVBoxLayout>

#include "app/friends/drop_curtain.h"
#include "app/friends/friends_views.h"
#include "app/friends/uploads_view.h"
#include "app/studio/native_studio_view.h"
#include "tests/app/friends/friends_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/zip_fixtures.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::UploadsProject;
using Item = DropCurtain::Item;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;

namespace {

const char* const sharedAlbum = "https://www.icloud.com/sharedalbum/#B0Z5qXGF1GdWWsq";

QUrl fileURL(const fs::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

// The area a curtain covers, in a window of its own.
struct Area {
    explicit Area(StudioSession& session) : curtain(new DropCurtain(session, widget)) { widget.resize(640, 420); }

    // A drag of the data entering the area and dropped at its centre, as the desktop sends them; true
    // when the drop was taken.
    bool drop(const QMimeData& data)
    {
        const QPoint centre(320, 210);
        QDragEnterEvent enter(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &enter);
        QDropEvent event(centre, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
        QCoreApplication::processEvents();
        return event.isAccepted();
    }

    QWidget widget;
    DropCurtain* curtain;
};

}  // namespace

class DropCurtainTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void cleanup()
    {
        testing::useLook("en", false);
        testing::settle();
    }

    void readsADropsItemsInOrder();
    void takesFilesOrAnICloudLinkFromADrop();
    void showsTheOverlayWhileADragHovers();
    void coversTheContentOfEveryTab();
    void screenshots();
};

void DropCurtainTest::readsADropsItemsInOrder()
{
    const fs::path photo = "/home/friend/a.jpg";
    QMimeData files;
    files.setUrls({fileURL(photo), QUrl(sharedAlbum), QUrl("file:"), fileURL("/home/friend/trip")});
    files.setText(QStringLiteral("ignored beside addresses"));
    QCOMPARE(DropCurtain::items(files), (std::vector<Item>{{photo, {}}, {std::nullopt, sharedAlbum},
                                                            {fs::path("/home/friend/trip"), {}}}));
    QMimeData text;
    text.setText(QStringLiteral("Look: %1 !").arg(sharedAlbum));
    QCOMPARE(DropCurtain::items(text), (std::vector<Item>{{std::nullopt, QStringLiteral("Look: %1 !").arg(sharedAlbum)}}));
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QVERIFY(DropCurtain::items(image).empty());
}

void DropCurtainTest::takesFilesOrAnICloudLinkFromADrop()
{
    testing::TemporaryHome home;
    testing::StandInLinkFinder finder;
    testing::TemporaryFolder folder;
    const fs::path a = testing::writePhoto(folder.path() / "a.jpg", 1);
    const fs::path b = testing::writePhoto(folder.path() / "b.jpg", 2);
    const fs::path c = testing::writePhoto(folder.path() / "c.jpg", 3);
    testing::writePhoto(folder.path() / "trip" / "d.jpg", 4);
    testing::writePhoto(folder.path() / "trip" / "e.jpg", 5);
    const fs::path zip = folder.path() / "more.zip";
    testing::writeZip(zip, {{"f.jpg", testing::readText(testing::writePhoto(folder.path() / "zipped" / "f.jpg", 6))}});
    const QString message = QStringLiteral("Hi! The photos from Saturday: %1 Love, Mia").arg(sharedAlbum);

    const QString useless = QStringLiteral("Drop photos, videos, a folder, a .zip or an iCloud link.");
    const QString wait = QStringLiteral("Wait for the current operation, then add your photos.");
    using Paths = std::vector<fs::path>;
    const struct {
        const char* name;
        std::function<void(QMimeData&)> fill;
        bool busy;
        std::optional<Paths> imported;  // the one import's items
        QStringList stored;             // the uploads to review once it has run
        std::optional<QString> sheet;
        std::optional<QString> notice;
    } cases[] = {
        {"busy", [&](QMimeData& data) { data.setUrls({fileURL(a), QUrl(sharedAlbum)}); }, true, std::nullopt, {},
         std::nullopt, wait},
        {"three files", [&](QMimeData& data) { data.setUrls({fileURL(c), fileURL(a), fileURL(b)}); }, false, Paths{c, a, b},
         {"a.jpg", "b.jpg", "c.jpg"}, std::nullopt, std::nullopt},
        {"folder and zip", [&](QMimeData& data) { data.setUrls({fileURL(folder.path() / "trip"), fileURL(zip)}); }, false,
         Paths{folder.path() / "trip", zip}, {"d.jpg", "e.jpg", "f.jpg"}, std::nullopt, std::nullopt},
        {"message with a link", [&](QMimeData& data) { data.setText(message); }, false, std::nullopt, {}, message,
         std::nullopt},
        {"files, a link, a file",
         [&](QMimeData& data) { data.setUrls({fileURL(a), fileURL(b), QUrl(sharedAlbum), fileURL(c)}); }, false,
         std::nullopt, {}, QString::fromLatin1(sharedAlbum), std::nullopt},
        {"web link", [&](QMimeData& data) { data.setUrls({QUrl("https://example.com/holiday/")}); }, false, std::nullopt,
         {}, std::nullopt, useless},
        {"plain text", [&](QMimeData& data) { data.setText(QStringLiteral("see you soon")); }, false, std::nullopt, {},
         std::nullopt, useless},
        {"nothing", [](QMimeData& data) { data.setUrls({}); }, false, std::nullopt, {}, std::nullopt, useless},
    };
    for (const auto& test : cases) {
        UploadsProject project;
        StudioSession& session = project.session();
        session.setNoticeUndoable(true);
        const Job before = test.busy ? Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")}
                                     : session.job();
        session.setJob(before);
        Area area(session);
        std::vector<Paths> imports;
        area.curtain->importFiles = [&imports](StudioSession& into, const Paths& items) {
            imports.push_back(items);
            sessionFileImport()(into, items);
        };
        QMimeData data;
        test.fill(data);
        QVERIFY2(area.drop(data) == !test.busy, test.name);
        QCOMPARE(imports, test.imported ? std::vector<Paths>{*test.imported} : std::vector<Paths>{});
        if (test.imported) {
            QCOMPARE(session.job().message, QStringLiteral("Adding files…"));
            QVERIFY2(testing::waitUntilIdle(session), test.name);
            QCoreApplication::processEvents();
            QCOMPARE(testing::uploadNames(session, "staged"), test.stored);
        } else {
            QCOMPARE(session.job(), before);
        }
        QCOMPARE(session.iCloudImport() ? std::optional(session.iCloudImport()->text) : std::nullopt, test.sheet);
        if (test.notice) {
            QCOMPARE(session.notice(), std::optional<Notice>(Notice{*test.notice, true}));
            QVERIFY(!session.noticeUndoable());
        }
    }
}

void DropCurtainTest::showsTheOverlayWhileADragHovers()
{
    testing::TemporaryHome home;
    UploadsProject project;
    Area area(project.session());
    area.widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area.widget));
    QWidget& overlay = area.curtain->overlay();
    QVERIFY(area.widget.acceptDrops());
    QVERIFY(!overlay.isVisible());

    QMimeData files;
    files.setUrls({QUrl::fromLocalFile("/home/friend/a.jpg")});
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction | Qt::MoveAction, &files, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area.widget, &enter);
    QVERIFY(enter.isAccepted());
    QCOMPARE(enter.dropAction(), Qt::CopyAction);
    QVERIFY(area.curtain->targeted());
    QVERIFY(overlay.isVisible());
    QCOMPARE(overlay.geometry(), area.widget.rect());
    // The overlay never takes the pointer: what lies under it does.
    QVERIFY(area.widget.childAt(area.widget.rect().center()) != &overlay);
    QVERIFY(overlay.testAttribute(Qt::WA_TransparentForMouseEvents));

    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(&area.widget, &leave);
    QVERIFY(!overlay.isVisible());

    // An image dragged from another program carries neither files nor text: no overlay.
    QMimeData image;
    image.setImageData(QImage(4, 4, QImage::Format_RGB32));
    QDragEnterEvent other(QPoint(20, 20), Qt::CopyAction, &image, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&area.widget, &other);
    QVERIFY(!other.isAccepted());
    QVERIFY(!overlay.isVisible());

    // A drop ends the hover.
    QCoreApplication::sendEvent(&area.widget, &enter);
    QVERIFY(overlay.isVisible());
    QVERIFY(area.drop(files));
    QVERIFY(!overlay.isVisible());
}

void DropCurtainTest::coversTheContentOfEveryTab()
{
    testing::TemporaryHome home;
    UploadsProject project;
    StudioViews views;
    registerFriendsViews(views);
    NativeStudioView studio(project.session(), views);
    auto* curtain = studio.contentColumn().findChild<DropCurtain*>();
    QVERIFY(curtain != nullptr);
    QVERIFY(studio.contentColumn().acceptDrops());
    studio.setTab(StudioTab::uploads);
    QVERIFY(studio.contentColumn().findChild<UploadsView*>() != nullptr);
}

void DropCurtainTest::screenshots()
{
    testing::TemporaryHome home;
    for (const char* language : {"en", "de"}) {
        for (const bool dark : {false, true}) {
            testing::useLook(language, dark);
            UploadsProject project;
            project.setUploads({testing::upload("u1", "staged"), testing::upload("u2", "staged"), testing::upload("u3", "staged")});
            QWidget host;
            host.setPalette(studioPalette(dark));
            host.setAutoFillBackground(true);
            auto* column = new QVBoxLayout(&host);
            column->setContentsMargins(0, 0, 0, 0);
            column->addWidget(new UploadsView(project.session(), &host));
            host.resize(1000, 640);
            DropCurtain curtain(project.session(), host);
            host.show();
            QVERIFY(QTest::qWaitForWindowExposed(&host));
            testing::settle();
            QMimeData files;
            files.setUrls({QUrl::fromLocalFile("/home/friend/a.jpg")});
            QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &files, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&host, &enter);
            QCoreApplication::processEvents();
            testing::saveScreenshot(host, "uploads-drop-overlay" + testing::lookSuffix(language, dark));
        }
    }
}

RIRAZOVAR_QT_TEST(DropCurtainTest)

}  // namespace rirazovar

#include "drop_curtain_test.moc"
