#include "app/studio/drawer/swap_banner.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <memory>

#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_card.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/canvas/poster_canvas_view.h"
#include "app/studio/canvas/poster_view.h"
#include "app/studio/drawer/project_image.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/photo_file.h"
#include "app/studio/studio_tab.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "tests/app/studio/drawer/drawer_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::FakeActions;
using testing::SessionProject;
using Job = StudioSession::Job;

namespace {

// The rendered poster of the session's tests (24 photos on their tiles) and friends' uploads beside it,
// each with its thumbnail: the first ones to review, the last one kept for later.
class SwapProject : public SessionProject {
public:
    explicit SwapProject(int staged)
    {
        const JSON manifest = store().rawManifest();
        const auto listed = arrayMember(manifest, "photos");
        JSON::Array photos(listed.begin(), listed.end());
        for (int at = 0; at <= staged; ++at) {
            const std::string id = "up-" + std::to_string(at + 1);
            JSON record = testing::uploadRecord(id, at < staged ? "staged" : "later");
            record.set("filename", "Friend " + std::to_string(at + 1) + ".jpg");
            photos.push_back(std::move(record));
            std::filesystem::create_directories(store().data() / "thumbs");
            testing::writeJpeg(store().data() / "thumbs" / (id + ".jpg"), tileImage(30 + at, 96));
        }
        setPhotos(std::move(photos));
    }
};

// A session of the project whose "replace" puts the photo into the tile, with the banner over a host.
struct Banner {
    FakeActions engine;
    StudioSession session;
    QWidget host;
    SwapBanner* banner;

    explicit Banner(const SessionProject& project)
        : engine(engineFor(project)), session(project.root(), engine.call()), banner(new SwapBanner(session, &host))
    {
        host.resize(900, 400);
        host.show();
        banner->show();
    }

    static FakeActions engineFor(const SessionProject& project)
    {
        FakeActions engine;
        engine.body = [&project](const StudioSession::ActionRequest& request, const auto&) {
            testing::actLikeTheEngine(project, request);
        };
        return engine;
    }
};

// The studio window over the project, its banner over the poster.
struct Window {
    FakeActions engine;
    StudioSession session;
    std::unique_ptr<NativeStudioView> view;

    explicit Window(const SessionProject& project, QSize size = {1280, 820})
        : engine(Banner::engineFor(project)), session(project.root(), engine.call())
    {
        setStudioPref(QStringLiteral("studio.tipsSeen"), QStringLiteral("1"));
        view = std::make_unique<NativeStudioView>(session, StudioViews{});
        view->resize(size);
        view->show();
        QCoreApplication::processEvents();
    }
    ~Window()
    {
        view.reset();
        testing::settle();
    }

    [[nodiscard]] SwapBanner& banner() const { return *view->findChild<SwapBanner*>(); }
    [[nodiscard]] PosterView& poster() const { return *view->findChild<PosterView*>(); }
    [[nodiscard]] PosterCanvasView& canvas() const { return poster().canvas(); }
    // Waits for the poster's picture and the tiles' shapes, and for the images the window shows.
    void settle() const
    {
        QTRY_VERIFY_WITH_TIMEOUT(!canvas().image().isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!poster().awaitingWholeTiles(), 20000);
        for (ProjectImage* image : view->findChildren<ProjectImage*>())
            QTRY_VERIFY(!image->isLoading());
        for (int round = 0; round < 3; ++round)
            QCoreApplication::processEvents();
    }
    void click(QPoint point) const
    {
        QTRY_VERIFY(canvas().pointerEnabled());
        QTest::mouseClick(&canvas(), Qt::LeftButton, {}, point);
        QVERIFY(testing::waitUntilIdle(session));
        settle();
    }
    [[nodiscard]] QPoint tileCentre(std::int64_t slot) const
    {
        return canvas().widgetRect(canvas().viewRect(slot)).center().toPoint();
    }
};

}  // namespace

class SwapBannerTest : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<testing::TemporaryHome> home_;

private slots:
    void initTestCase() { installStudioPalette(); }
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup()
    {
        home_.reset();
        testing::settle();
    }

    void showsExactlyWhileAnUploadWaits()
    {
        const SwapProject project(2);
        Banner b(project);
        SwapBanner& banner = *b.banner;
        // Asked to show with nothing waiting, it stays away.
        QVERIFY(!banner.isVisible());

        b.session.beginSwap("up-1");
        QVERIFY(banner.isVisible());
        QCOMPARE(banner.thumbnail().file(), photoFile(b.session.store(), PhotoFile::thumb, "up-1"));
        QCOMPARE(banner.thumbnail().size(), QSize(40, 40));
        QCOMPARE(banner.card().cornerRadius(), 10.0);
        QCOMPARE(banner.cancelButton().text(), QStringLiteral("Cancel"));
        QStringList texts;
        for (const QLabel* label : banner.findChildren<QLabel*>())
            texts << label->text();
        QCOMPARE(texts, (QStringList{QStringLiteral("Choose the photo to replace"),
                                     QStringLiteral("Click a photograph in the mosaic: the upload takes its place at "
                                                    "once. Undo brings it back.")}));
        // Another upload waiting: its thumbnail.
        b.session.beginSwap("up-2");
        QCOMPARE(banner.thumbnail().file(), photoFile(b.session.store(), PhotoFile::thumb, "up-2"));

        b.session.setSwapIncoming(std::nullopt);
        QVERIFY(!banner.isVisible());
        banner.show();
        QVERIFY(!banner.isVisible());
    }

    void cancelPutsTheUploadBackForReview()
    {
        const SwapProject project(2);
        const struct {
            const char* name;
            std::function<void(StudioSession&)> busy;
            std::optional<std::string> reviewing;
        } cases[] = {
            {"nothing runs", [](StudioSession&) {}, "up-1"},
            {"an edit runs", [](StudioSession& s) { s.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, "replace"}); },
             std::nullopt},
            {"the print worker renders",
             [](StudioSession& s) { s.setPrintJob(JSON::object({{"status", "rendering"}})); }, std::nullopt},
        };
        for (const auto& c : cases) {
            Banner b(project);
            b.session.beginSwap("up-1");
            c.busy(b.session);
            QVERIFY2(b.banner->isVisible(), c.name);
            QTest::mouseClick(&b.banner->cancelButton(), Qt::LeftButton);
            QVERIFY2(!b.banner->isVisible(), c.name);
            QVERIFY2(!b.session.swapIncoming(), c.name);
            QVERIFY2(b.session.requestedTab() == std::optional<QString>(QStringLiteral("uploads")), c.name);
            QVERIFY2(b.session.reviewingID() == c.reviewing, c.name);
            QVERIFY2(b.engine.calls().empty(), c.name);
        }
    }

    void waitsOverThePosterUntilATileTakesTheUpload()
    {
        const struct {
            const char* name;
            int staged;
            QString notice;
            StudioTab tab;
            std::optional<std::string> reviewing;
        } cases[] = {
            {"the last upload to review", 1, QStringLiteral("Replaced. All new uploads have been reviewed."),
             StudioTab::mosaic, std::nullopt},
            {"another upload still to review", 2, QStringLiteral("Replaced"), StudioTab::uploads, "up-2"},
        };
        for (const auto& c : cases) {
            const SwapProject project(c.staged);
            Window window(project);
            window.settle();
            window.session.beginSwap("up-1");
            window.settle();
            SwapBanner& banner = window.banner();
            QVERIFY2(banner.isVisible(), c.name);
            // Over the top centre of the poster, as wide as it.
            QWidget* area = banner.parentWidget();
            QVERIFY2(area->isAncestorOf(&window.poster()), c.name);
            QCOMPARE(banner.geometry(), QRect(0, 0, area->width(), banner.sizeHint().height()));
            QCOMPARE(banner.card().geometry(), banner.rect().adjusted(14, 14, -14, -14));
            // Only the card takes clicks: round it the poster stays within reach.
            QCOMPARE(banner.mask(), QRegion(banner.card().geometry()));

            // A click outside every tile leaves the upload waiting.
            QPoint outside(4, window.canvas().height() - 4);
            const QPointF point = window.canvas().viewPoint(outside);
            QVERIFY2(!window.canvas().tileIndex(point) && !window.canvas().inTextBand(point), c.name);
            window.click(outside);
            QVERIFY2(banner.isVisible(), c.name);
            QVERIFY2(window.engine.calls().empty(), c.name);
            QVERIFY2(window.session.swapIncoming() == std::optional<std::string>("up-1"), c.name);

            // A click on a tile puts the upload there.
            const std::int64_t slot = *window.canvas().tileIndex(window.canvas().viewPoint(window.tileCentre(3)));
            window.click(window.tileCentre(3));
            const auto calls = window.engine.calls();
            QVERIFY2(calls.size() == 1 && calls[0].action == "replace", c.name);
            QCOMPARE(integerMember(calls[0].payload, "slot"), std::optional<std::int64_t>(slot));
            QCOMPARE(stringMember(calls[0].payload, "replacement"), std::optional<std::string>("up-1"));
            QVERIFY2(!banner.isVisible(), c.name);
            QVERIFY2(window.session.notice() && window.session.notice()->text == c.notice, c.name);
            QVERIFY2(window.view->tab() == c.tab, c.name);
            QVERIFY2(window.session.reviewingID() == c.reviewing, c.name);
        }
    }

    void screenshotsOverThePoster()
    {
        const SwapProject project(2);
        for (const char* language : {"en", "de"}) {
            installInterfaceLanguage(QString::fromLatin1(language));
            for (const bool dark : {false, true}) {
                Appearance::shared().setOverride(dark);
                Window window(project);
                window.settle();
                window.session.beginSwap("up-1");
                window.settle();
                testing::saveScreenshot(*window.view, QStringLiteral("swap-banner-%1-%2")
                                                          .arg(QString::fromLatin1(language),
                                                               dark ? QStringLiteral("dark") : QStringLiteral("light")));
            }
        }
        installInterfaceLanguage(QStringLiteral("en"));
        Appearance::shared().setOverride(false);
        // A narrow poster: the texts wrap and the card grows.
        Window narrow(project, {900, 700});
        narrow.settle();
        narrow.session.beginSwap("up-1");
        narrow.settle();
        QVERIFY(narrow.banner().height() > 2 * 14 + 2 * 12 + 40);
        testing::saveScreenshot(*narrow.view, QStringLiteral("swap-banner-narrow"));
    }
};

RIRAZOVAR_QT_TEST(SwapBannerTest)

}  // namespace rirazovar

#include "swap_banner_test.moc"
