#include <QAbstractButton>
#include <QLabel>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <QScrollBar>
#include <algorithm>

#include "app/base/studio_prefs.h"
#include "app/design/collection_controls.h"
#include "app/friends/phone_preview.h"
#include "app/friends/photo_card_grid.h"
#include "app/friends/upload_zone.h"
#include "app/friends/uploads_view.h"
#include "app/friends/video_card_grid.h"
#include "app/look/studio_label.h"
#include "app/studio/placeholder.h"
#include "tests/app/friends/friends_fixture.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/app/text_fit.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using testing::upload;
using testing::UploadsProject;
using testing::videoRecord;
using Job = StudioSession::Job;

namespace {

const QString preference = QString::fromLatin1(UploadsView::bucketPreference);

// The tab over the project in a window of the studio's colours.
struct Tab {
    explicit Tab(UploadsProject& project, QSize size = {900, 640})
    {
        host.setPalette(studioPalette(Appearance::shared().isDark()));
        host.setAutoFillBackground(true);
        auto* column = new QVBoxLayout(&host);
        column->setContentsMargins(0, 0, 0, 0);
        view = new UploadsView(project.session(), &host);
        column->addWidget(view);
        host.resize(size);
    }

    void show()
    {
        host.show();
        if (!QTest::qWaitForWindowExposed(&host))
            qWarning("the tab was not shown");
        settle();
    }

    // The session's changes read, the thumbnails of the cards in view read and drawn.
    void settle()
    {
        QCoreApplication::processEvents();
        for (int i = 0; i < 3; ++i) {
            // A grid lays its cells out again a moment after it was resized: now.
            view->photoGrid().doItemsLayout();
            view->videoGrid().doItemsLayout();
            testing::waitForPool();
            QCoreApplication::processEvents();
            host.repaint();
        }
    }

    [[nodiscard]] QStringList segmentTexts() const
    {
        QStringList texts;
        for (int i = 0; i < view->segments().count(); ++i)
            texts << view->segments().segment(i).text();
        return texts;
    }

    [[nodiscard]] QStringList cardIDs() const
    {
        QStringList ids;
        for (const PhotoCard& card : view->photoGrid().cards().cards())
            ids << QString::fromStdString(card.id());
        return ids;
    }

    void clickCard(UploadCardGrid& grid, int row)
    {
        QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.cardRect(row).center());
        settle();
    }

    QWidget host;
    UploadsView* view = nullptr;
};

// Uploads in every bucket: one on a tile, one to review, and three kept for later (one "later", one
// "approved", one without a status); and a photo of the poster that is no upload.
std::vector<JSON> everyBucket()
{
    return {upload("u-used", "staged"), upload("u-staged", "staged"), upload("u-later", "later"),
            upload("u-approved", "approved"), upload("u-none", std::nullopt)};
}

}  // namespace

class UploadsViewTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { installStudioPalette(); }
    void cleanup()
    {
        testing::useLook("en", false);
        testing::settle();
    }

    void sortsUploadsIntoBuckets();
    void captionsAFileNamedWithLineBreaksOnOneLine();
    void introducesLinksUntilSomethingArrives();
    void opensOnTheStoredBucketWhileItHasContent();
    void storesAChosenBucketAndClearsTheSelection();
    void saysWhyABucketIsEmpty();
    void cardsOpenTheirPhotoWhileEditingIsPossible();
    void videoCardsSaveTheirFile();
    void drawsOnlyTheCardsInView();
    void longNamesKeepTheirStartAndTheirEnd();
    void screenshots();
};

void UploadsViewTest::sortsUploadsIntoBuckets()
{
    testing::TemporaryHome home;
    UploadsProject project;
    project.setUploads(everyBucket(), {"u-used"});
    Tab tab(project);
    QCOMPARE(tab.segmentTexts(),
             QStringList({"To review (1)", "Later (3)", "In mosaic (1)", "Videos (0)"}));
    QVERIFY(tab.view->heading().isVisibleTo(&tab.host));
    const struct {
        const char* bucket;
        QStringList ids;
    } cases[] = {
        {"staged", {"u-staged"}},
        {"later", {"u-later", "u-approved", "u-none"}},
        {"used", {"u-used"}},
    };
    for (const auto& c : cases) {
        tab.view->chooseBucket(c.bucket);
        QCOMPARE(tab.view->content().currentWidget(), &tab.view->photoGrid());
        QCOMPARE(tab.cardIDs(), c.ids);
        const auto chosen = std::find(UploadsView::buckets.begin(), UploadsView::buckets.end(), std::string_view(c.bucket));
        QCOMPARE(tab.view->segments().chosen(), static_cast<int>(chosen - UploadsView::buckets.begin()));
    }
    // Cards are captioned with the file name and read as it.
    const PhotoCardModel& cards = tab.view->photoGrid().cards();
    QCOMPARE(cards.data(cards.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("u-used.jpg"));

    // A tile that drops the upload moves it back by its status, without any action of the tab.
    project.setTiles(project.photoIDs());
    project.session().reload();
    tab.settle();
    QCOMPARE(tab.segmentTexts(), QStringList({"To review (2)", "Later (3)", "In mosaic (0)", "Videos (0)"}));
    QCOMPARE(tab.view->content().currentWidget(), &tab.view->photoPlaceholder());
}

void UploadsViewTest::captionsAFileNamedWithLineBreaksOnOneLine()
{
    testing::TemporaryHome home;
    UploadsProject project;
    // A file's name may hold line breaks and tabs; the card shows them as spaces, on one line.
    const std::filesystem::path file = project.outside() / "Beach\nday\r\n2024\t(2).jpg";
    testing::writeJpeg(file, testing::ProjectFixture::photoImage(3, 320, 240));
    project.session().importFiles({file});
    QVERIFY(testing::waitUntilIdle(project.session()));
    Tab tab(project, {900, 420});
    tab.show();
    tab.view->chooseBucket("staged");
    tab.settle();
    const PhotoCardModel& cards = tab.view->photoGrid().cards();
    QCOMPARE(cards.rowCount(), 1);
    QCOMPARE(cards.data(cards.index(0), Qt::AccessibleTextRole).toString(), QStringLiteral("Beach day  2024 (2).jpg"));
    testing::saveScreenshot(tab.host, "uploads-name-with-line-breaks");
}

void UploadsViewTest::introducesLinksUntilSomethingArrives()
{
    testing::TemporaryHome home;
    UploadsProject project;
    Tab tab(project);
    tab.show();
    QVERIFY(!tab.view->heading().isVisible());
    QCOMPARE(tab.view->content().currentWidget(), &tab.view->introduction());
    QCOMPARE(tab.view->phone().title(), QStringLiteral("Photos for Anna"));
    QVERIFY(tab.view->zone().isVisible());

    // The first upload shows the heading, counted in its bucket.
    project.setUploads({upload("u1", "staged")});
    tab.settle();
    QVERIFY(tab.view->heading().isVisible());
    QCOMPARE(tab.view->headingTitle().plainText(), QStringLiteral("Photos & videos from friends"));
    QCOMPARE(tab.segmentTexts(), QStringList({"To review (1)", "Later (0)", "In mosaic (0)", "Videos (0)"}));
    QCOMPARE(tab.cardIDs(), QStringList{"u1"});

    // Videos alone: the heading stays, and the bucket to review has nothing.
    project.setUploads({});
    project.setVideos({videoRecord("v1", "Beach.mov", 75, 640, 480, 2621440)});
    tab.settle();
    QVERIFY(tab.view->heading().isVisible());
    QCOMPARE(tab.segmentTexts(), QStringList({"To review (0)", "Later (0)", "In mosaic (0)", "Videos (1)"}));
    QCOMPARE(tab.view->content().currentWidget(), &tab.view->photoPlaceholder());
    QCOMPARE(tab.view->photoPlaceholder().title(), QStringLiteral("All caught up"));

    project.setVideos({});
    tab.settle();
    QVERIFY(!tab.view->heading().isVisible());
    QCOMPARE(tab.view->content().currentWidget(), &tab.view->introduction());
}

void UploadsViewTest::opensOnTheStoredBucketWhileItHasContent()
{
    testing::TemporaryHome home;
    UploadsProject project;
    const struct {
        std::optional<QString> stored;
        bool uploads;  // one in every bucket
        bool videos;
        const char* opened;
    } cases[] = {
        {std::nullopt, true, true, "staged"},
        {"videos", true, true, "videos"},
        {"videos", true, false, "staged"},
        {"later", true, false, "later"},
        {"later", false, true, "staged"},
        {"used", true, false, "used"},
        {"everything", true, true, "staged"},
        {"", true, true, "staged"},
        {"staged", false, false, "staged"},
    };
    for (const auto& c : cases) {
        project.setUploads(c.uploads ? everyBucket() : std::vector<JSON>{}, c.uploads ? std::vector<std::string>{"u-used"}
                                                                                      : std::vector<std::string>{});
        project.setVideos(c.videos ? JSON::Array{videoRecord("v1", "Beach.mov", 75, 640, 480, 2621440)} : JSON::Array{});
        if (c.stored)
            setStudioPref(preference, *c.stored);
        QCOMPARE(UploadsView::initialBucket(project.session()), QString::fromLatin1(c.opened));
        Tab tab(project);
        QCOMPARE(tab.view->bucket(), QString::fromLatin1(c.opened));
        // Opening does not store anything.
        QCOMPARE(studioPref(preference), c.stored);
    }
}

void UploadsViewTest::storesAChosenBucketAndClearsTheSelection()
{
    testing::TemporaryHome home;
    UploadsProject project;
    project.setUploads(everyBucket(), {"u-used"});
    Tab tab(project);
    tab.show();
    StudioSession& session = project.session();
    session.focus("u-staged");
    session.setSelection({"photo-01", "photo-02"});
    QCOMPARE(session.reviewingID(), std::optional<std::string>("u-staged"));

    // The user picks "Later" in the picker.
    tab.view->segments().segment(1).click();
    tab.settle();
    QCOMPARE(tab.view->bucket(), QStringLiteral("later"));
    QCOMPARE(studioPref(preference), std::optional<QString>("later"));
    QCOMPARE(session.reviewingID(), std::optional<std::string>());
    QVERIFY(session.selection().empty());
    QCOMPARE(tab.cardIDs(), QStringList({"u-later", "u-approved", "u-none"}));

    // A tile selected, then the videos: the same.
    session.focus("u-used");
    QVERIFY(session.selectedSlot().has_value());
    tab.view->segments().segment(3).click();
    tab.settle();
    QCOMPARE(studioPref(preference), std::optional<QString>("videos"));
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());
    QCOMPARE(tab.view->content().currentWidget(), &tab.view->videoPlaceholder());

    // A new tab on the same project opens on the stored bucket while it has content.
    project.setVideos({videoRecord("v1", "Beach.mov", 75, 640, 480, 2621440)});
    Tab again(project);
    QCOMPARE(again.view->bucket(), QStringLiteral("videos"));
    QCOMPARE(again.view->content().currentWidget(), &again.view->videoGrid());
}

void UploadsViewTest::saysWhyABucketIsEmpty()
{
    testing::TemporaryHome home;
    UploadsProject project;
    project.setUploads({upload("u-staged", "staged")});
    Tab tab(project);
    const struct {
        const char* bucket;
        const char* title;
        const char* detail;
    } cases[] = {
        {"later", "Nothing set aside",
         "Photos you set aside stay here, at full resolution, and are left out when the mosaic is recalculated."},
        {"used", "No friends’ photos in the mosaic", "Friends’ photos you placed in the mosaic appear here."},
        {"videos", "No videos yet",
         "Drop videos here or use Choose files. They’ll stay saved for your future presentation.\nMP4, MOV and M4V · up to "
         "2 GB per file."},
    };
    for (const auto& c : cases) {
        tab.view->chooseBucket(c.bucket);
        const auto* shown = qobject_cast<Placeholder*>(tab.view->content().currentWidget());
        QVERIFY2(shown != nullptr, c.bucket);
        QCOMPARE(shown->title(), QString::fromUtf8(c.title));
        QCOMPARE(shown->detail(), QString::fromUtf8(c.detail));
    }
    project.setUploads({upload("u-later", "later")});
    tab.view->chooseBucket("staged");
    QCOMPARE(tab.view->photoPlaceholder().title(), QStringLiteral("All caught up"));
    QCOMPARE(tab.view->photoPlaceholder().detail(),
             QStringLiteral("Photos from friends wait here until you place them in the mosaic or set them aside. The "
                            "originals are always kept."));
}

void UploadsViewTest::cardsOpenTheirPhotoWhileEditingIsPossible()
{
    testing::TemporaryHome home;
    UploadsProject project;
    project.setUploads(everyBucket(), {"u-used"});
    StudioSession& session = project.session();
    Tab tab(project);
    tab.show();
    PhotoCardGrid& grid = tab.view->photoGrid();

    // While a job runs the cards are disabled: a click does nothing.
    session.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")});
    tab.settle();
    QVERIFY(!grid.cards().flags(grid.cards().index(0)).testFlag(Qt::ItemIsEnabled));
    tab.clickCard(grid, 0);
    QCOMPARE(session.focusedPhotoID(), std::optional<std::string>());

    // So does a busy print job.
    session.setJob(Job{false, QStringLiteral("Ready"), std::nullopt, std::nullopt});
    session.setPrintJob(JSON::object({{"status", "rendering"}}));
    tab.settle();
    QVERIFY(!grid.isRowEnabled(0));
    session.setPrintJob(std::nullopt);
    tab.settle();
    QVERIFY(grid.isRowEnabled(0));

    // A photo to review goes under review, and its card shows the ring.
    tab.clickCard(grid, 0);
    QCOMPARE(session.reviewingID(), std::optional<std::string>("u-staged"));
    QVERIFY(grid.cards().card(0).selected());

    // A photo in the mosaic selects its tile.
    tab.view->chooseBucket("used");
    tab.settle();
    tab.clickCard(grid, 0);
    QCOMPARE(session.selectedSlot(), session.slot("u-used"));
    QCOMPARE(session.reviewingID(), std::optional<std::string>());
    QVERIFY(grid.cards().card(0).selected());

    // The keyboard opens the current card as a click does.
    session.clearSelection();
    tab.view->chooseBucket("later");
    tab.settle();
    grid.setFocus();
    grid.setCurrentIndex(grid.cards().index(1));
    QTest::keyClick(&grid, Qt::Key_Space);
    QCOMPARE(session.reviewingID(), std::optional<std::string>("u-approved"));
}

void UploadsViewTest::videoCardsSaveTheirFile()
{
    testing::TemporaryHome home;
    UploadsProject project;
    project.setVideos({videoRecord("v1", "Beach.mov", 75, 640, 480, 2621440), videoRecord("v2", "Party.mp4", 12, 1920, 1080, 9)});
    std::filesystem::create_directories(project.store().data() / "videos");
    testing::writeBytes(project.store().data() / "videos" / "v2.mp4", std::string("movie"));
    StudioSession& session = project.session();
    QStringList suggested;
    session.savePanel = [&suggested](const QString& name, auto answer) {
        suggested << name;
        answer(std::nullopt);
    };
    setStudioPref(preference, "videos");
    Tab tab(project);
    tab.show();
    VideoCardGrid& grid = tab.view->videoGrid();
    QCOMPARE(tab.view->content().currentWidget(), &grid);
    QCOMPARE(grid.cards().rowCount(), 2);
    QCOMPARE(grid.cards().data(grid.cards().index(0), Qt::AccessibleTextRole).toString(),
             QStringLiteral("Beach.mov, 1:15 · 640 × 480, 2.5 MB · original file"));

    // Only "Download original" saves; the rest of the card is no button.
    tab.clickCard(grid, 1);
    QVERIFY(suggested.isEmpty());
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.linkRect(1).center());
    QCOMPARE(suggested, QStringList{"Party.mp4"});
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, {}, grid.linkRect(0).center());
    QCOMPARE(suggested, QStringList{"Party.mp4"});
    QCOMPARE(session.notice(), std::optional<StudioSession::Notice>(StudioSession::Notice{"That file is not ready yet.", true}));

    // The pointer over the link underlines it.
    QTest::mouseMove(grid.viewport(), grid.linkRect(1).center());
    QTRY_COMPARE(grid.linkUnderPointer(), std::optional<int>(1));
}

void UploadsViewTest::drawsOnlyTheCardsInView()
{
    testing::TemporaryHome home;
    UploadsProject project;
    std::vector<JSON> many;
    for (int i = 0; i < 3000; ++i)
        many.push_back(upload("u" + std::to_string(10000 + i), "staged"));
    project.setUploads(many, {}, false);
    Tab tab(project);
    QSignalSpy reads(&tab.view->photoGrid(), &PhotoCardGrid::thumbnailRead);
    tab.show();
    QCOMPARE(tab.view->photoGrid().cards().rowCount(), 3000);
    const PhotoCardGrid& grid = tab.view->photoGrid();
    const int rowsInView = grid.viewport()->height() / grid.gridSize().height() + 2;
    QVERIFY(reads.count() > 0);
    QVERIFY2(reads.count() <= rowsInView * grid.columnCount(), qPrintable(QString::number(reads.count())));
    // The columns share the width: each card at least 140 points wide, 12 apart, as many as fit.
    QVERIFY(grid.cardWidth() >= 140);
    QVERIFY((grid.columnCount() + 1) * (140 + 12) > grid.viewport()->width());
    const int columns = grid.columnCount();
    QCOMPARE(grid.cardRect(columns - 1).top(), grid.cardRect(0).top());
    QCOMPARE(grid.cardRect(1).left() - grid.cardRect(0).right() - 1, 12);
    QCOMPARE(grid.cardRect(columns).top() - grid.cardRect(0).bottom() - 1, 14);
    QCOMPARE(grid.cardRect(0).topLeft(), QPoint(0, 0));
    QCOMPARE(grid.viewport()->geometry().topLeft(), QPoint(20, 20));
}

void UploadsViewTest::longNamesKeepTheirStartAndTheirEnd()
{
    testing::TemporaryHome home;
    UploadsProject project;
    project.setUploads({upload("u-long", "staged", "A friend’s very long file name from a phone camera.jpg"),
                        upload("u-short", "staged", "single.jpg")});
    project.setVideos({videoRecord("v1", "Party at the lake with everyone who came along.mp4", 75, 640, 480, 2621440)});
    Tab tab(project, {700, 620});
    tab.show();
    // Each name shown once, whole or shortened in its middle, never cut at either end.
    const auto shown = [](const QStringList& texts, const QString& start, const QString& end) {
        return std::count_if(texts.begin(), texts.end(), [&](const QString& text) {
            return text.startsWith(start) && text.endsWith(end);
        });
    };
    const QStringList photos = testing::paintedTexts(*tab.view->photoGrid().viewport());
    QCOMPARE(shown(photos, u"A friend’s"_s, u"camera.jpg"_s), 1);
    QVERIFY(photos.join(u'|').contains(u"…"_s));
    QCOMPARE(shown(photos, u"single.jpg"_s, u"single.jpg"_s), 1);
    tab.view->chooseBucket("videos");
    tab.settle();
    const QStringList videos = testing::paintedTexts(*tab.view->videoGrid().viewport());
    QCOMPARE(shown(videos, u"Party at"_s, u".mp4"_s), 1);
    const QStringList cut = testing::cutTexts(tab.host);
    QVERIFY2(cut.isEmpty(), qPrintable(cut.join(u'\n')));
}

void UploadsViewTest::screenshots()
{
    testing::TemporaryHome home;
    for (const char* language : {"en", "de"}) {
        for (const bool dark : {false, true}) {
            testing::useLook(language, dark);
            const QString suffix = testing::lookSuffix(language, dark);
            UploadsProject project;
            {
                Tab tab(project, {1000, 620});
                tab.show();
                testing::saveScreenshot(tab.host, "uploads-introduction" + suffix);
            }
            std::vector<JSON> uploads;
            for (int i = 0; i < 11; ++i)
                uploads.push_back(upload("u-" + std::to_string(i), "staged", "IMG_" + std::to_string(4810 + i) + ".HEIC"));
            uploads.push_back(upload("u-long", "staged", "A friend’s very long file name from a phone camera.jpg"));
            project.setUploads(uploads);
            project.setVideos({videoRecord("v1", "Beach.mov", 75, 640, 480, 2621440),
                               videoRecord("v2", "Party at the lake.mp4", 3725, 1920, 1080, 1288490189),
                               JSON::object({{"id", "v3"}})});
            project.session().focus("u-3");
            {
                Tab tab(project, {1000, 720});
                tab.show();
                testing::saveScreenshot(tab.host, "uploads-staged" + suffix);
                QVERIFY(!tab.view->photoGrid().verticalScrollBar()->isVisible());
                tab.view->chooseBucket("videos");
                tab.settle();
                testing::saveScreenshot(tab.host, "uploads-videos" + suffix);
                tab.view->chooseBucket("later");
                tab.settle();
                testing::saveScreenshot(tab.host, "uploads-empty" + suffix);
                project.session().setJob(Job{true, QStringLiteral("Adding files…"), std::nullopt, std::nullopt});
                tab.view->chooseBucket("staged");
                tab.settle();
                testing::saveScreenshot(tab.host, "uploads-busy" + suffix);
                project.session().setJob(Job{false, QStringLiteral("Ready"), std::nullopt, std::nullopt});
            }
        }
    }
}

RIRAZOVAR_QT_TEST(UploadsViewTest)

}  // namespace rirazovar

#include "uploads_view_test.moc"
