#include <QApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <memory>

#include "app/base/localized.h"
#include "app/base/shape_noun.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/canvas/canvas_zoom.h"
#include "app/studio/canvas/fitting_scroll_view.h"
#include "app/studio/canvas/poster_canvas_view.h"
#include "app/studio/canvas/poster_view.h"
#include "app/studio/canvas/sharp_tiles.h"
#include "app/studio/canvas/zoom_bar.h"
#include <QLabel>
#include "app/studio/placeholder.h"
#include "app/studio/drawer/photo_date_text.h"
#include "engine/project/shapes.h"
#include "engine/core/json.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::FakeActions;
using testing::SessionProject;

namespace {

JSON parsed(const char* text) { return JSON::parse(text); }

}  // namespace

class PosterViewTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installStudioPalette(); }

    void derivesTheCanvasFromTheLayout()
    {
        QCOMPARE(PosterView::canvasSize(parsed(R"({"tiles": []})")), QSizeF(2400, 1697));
        QCOMPARE(PosterView::canvasSize(parsed(R"({"width": 1697, "height": "tall"})")), QSizeF(1697, 1697));

        const JSON layout = parsed(R"({"tiles": [
            {"id": "a", "x": 10, "y": 20, "w": 30, "h": 40},
            {"id": 7, "x": "left"},
            {"id": "fav", "x": 1, "y": 2, "w": 3, "h": 4},
            {"id": "late"}]})");
        const JSON manifest = parsed(R"({"photos": [
            {"id": "a", "date": "2021-07-14T10:00:00"},
            {"id": "fav", "date": "14/07/2021", "favorite": 1},
            {"id": "fav", "date": "2020-01-01", "favorite": false},
            {"date": "2019-01-01"}]})");
        const auto tiles = PosterView::tiles(layout, manifest, {true, false});
        QCOMPARE(tiles.size(), std::size_t{4});
        QCOMPARE(tiles[0].rect, QRectF(10, 20, 30, 40));
        QCOMPARE(tiles[1].id, std::string());
        QCOMPARE(tiles[1].rect, QRectF());
        // The whole flags end early: the tiles after them count as whole.
        QCOMPARE((std::vector<bool>{tiles[0].whole, tiles[1].whole, tiles[2].whole, tiles[3].whole}),
                 (std::vector<bool>{true, false, true, true}));

        const QString july = photoDateText(parsed(R"({"date": "2021-07-14"})"));
        QVERIFY(july != QStringLiteral("Date unknown"));
        const struct {
            std::size_t slot;
            QString label;
        } labels[] = {
            {0, QStringLiteral("Photo 1, %1").arg(july)},
            // No text id: the record without one answers the empty id.
            {1, QStringLiteral("Photo 2, %1").arg(photoDateText(parsed(R"({"date": "2019-01-01"})")))},
            // The first of two records counts; a date written day first is unknown.
            {2, QStringLiteral("Photo 3, Date unknown · ♥ Favorite")},
            {3, QStringLiteral("Photo 4, Date unknown")},
        };
        for (const auto& test : labels)
            QCOMPARE(tiles[test.slot].label, test.label);
        QVERIFY(PosterView::tiles(parsed(R"({"tiles": {}})"), manifest, {}).empty());
    }

    void labelsTheCanvasAndBuildsTheReplacePayload()
    {
        const struct {
            const char* settings;
            QString occasion;
            QString label;
        } cases[] = {
            {R"({})", QString(), QStringLiteral("The mosaic, photographs forming the numeral")},
            {R"({"display_name": "Anna"})", QStringLiteral("30"), QStringLiteral("Anna’s mosaic, photographs forming 30")},
            // An occasion with a shape is named by its noun, not by itself.
            {R"({"display_name": ""})", QStringLiteral("\u2665"),
             QStringLiteral("The mosaic, photographs forming ") + localizedNoun(*Shapes::shape("\u2665"))},
        };
        for (const auto& test : cases)
            QCOMPARE(PosterView::canvasLabel(parsed(test.settings), test.occasion), test.label);

        const struct {
            const char* layout;
            const char* layoutID;
        } payloads[] = {{R"({"id": "r7"})", R"("r7")"}, {R"({})", "null"}, {R"({"id": 5})", "5"}};
        for (const auto& test : payloads) {
            const JSON payload = PosterView::replacePayload(12, parsed(test.layout));
            QCOMPARE(payload.keys(), (std::vector<std::string>{"slot", "layout_id"}));
            QCOMPARE(payload.find("slot")->pythonCanonicalText(), std::string("12"));
            QCOMPARE(payload.find("layout_id")->pythonCanonicalText(), std::string(test.layoutID));
        }
    }

    void clicksAndTheMenuReachTheSession()
    {
        testing::TemporaryHome home;
        SessionProject project;
        FakeActions engine;
        StudioSession session(project.root(), engine.call());
        PosterView view(session);
        view.resize(1000, 720);
        view.show();
        PosterCanvasView& canvas = view.canvas();
        QTRY_VERIFY_WITH_TIMEOUT(!canvas.image().isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!view.awaitingWholeTiles(), 20000);
        QCOMPARE(canvas.tiles().size(), std::size_t{24});
        QVERIFY(view.placeholder() == nullptr);
        QVERIFY(canvas.accessibleName().endsWith(QStringLiteral("photographs forming 40")));

        const auto centre = [&canvas](std::int64_t slot) {
            return canvas.widgetRect(canvas.viewRect(slot)).center().toPoint();
        };
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, centre(3));
        QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>(3));
        QTRY_COMPARE(canvas.selected(), std::optional<std::int64_t>(3));

        QMenu* menu = canvas.menuFor(QPointF(centre(5)));
        QVERIFY(menu != nullptr);
        QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>(5));
        menu->actions().front()->trigger();
        delete menu;
        QVERIFY(testing::waitUntilIdle(session));
        const auto calls = engine.calls();
        QCOMPARE(calls.size(), std::size_t{1});
        QCOMPARE(calls.front().action, std::string("replace"));
        QCOMPARE(calls.front().payload.find("slot")->pythonCanonicalText(), std::string("5"));
        QCOMPARE(calls.front().payload.find("layout_id")->asString(), project.current().find("id")->asString());

        // A text band opens the wording.
        const QPoint band = canvas.widgetRect(canvas.textBands()[0]).center().toPoint();
        QVERIFY(!canvas.tileIndex(canvas.viewPoint(band)));
        QTRY_VERIFY(canvas.pointerEnabled());  // the end of the job reaches the canvas on the next turn
        QTest::mouseClick(&canvas, Qt::LeftButton, {}, band);
        QVERIFY(session.editingWording());

        // While a job runs, the canvas ignores the pointer.
        engine.held = true;
        StudioSession busy(project.root(), engine.call());
        PosterView busyView(busy);
        busy.run(QStringLiteral("replace"), PosterView::replacePayload(1, busy.layout()));
        busyView.sync();
        QVERIFY(!busyView.inputs().enabled);
        QVERIFY(!busyView.canvas().pointerEnabled());
        engine.release();
        QVERIFY(testing::waitUntilIdle(busy));
        testing::settle();
    }

    void screenshotsAtFitAndCloseUp()
    {
        testing::TemporaryHome home;
        SessionProject project;
        StudioSession session(project.root());
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            const QString appearance = dark ? QStringLiteral("-dark") : QStringLiteral("-light");
            PosterView view(session);
            view.resize(1100, 760);
            view.show();
            PosterCanvasView& canvas = view.canvas();
            QTRY_VERIFY_WITH_TIMEOUT(!canvas.image().isNull(), 10000);
            QTRY_VERIFY_WITH_TIMEOUT(!view.awaitingWholeTiles(), 20000);
            session.selectTile(4);
            view.sync();
            QTest::qWait(50);  // the picture of the fitted poster, made off the GUI thread
            testing::saveScreenshot(view, "poster-view-fit" + appearance);

            view.zoom().set(4, false);
            const QRectF selected = canvas.viewRect(4);
            view.scroll().setMagnification(4, selected.center() + QPointF(selected.width(), 0));
            // Hover the tile next to the selected one.
            view.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&view));
            const QPointF over = canvas.widgetRect(canvas.viewRect(5)).center();
            QMouseEvent move(QEvent::MouseMove, over, canvas.mapToGlobal(over), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
            QApplication::sendEvent(&canvas, &move);
            QCOMPARE(canvas.hovered(), std::optional<std::int64_t>(5));
            canvas.sharpTiles().waitForDecodes();
            QCoreApplication::processEvents();
            testing::saveScreenshot(view, "poster-view-4x" + appearance);
            QCOMPARE(view.zoomBar().levelLabel().text(), ZoomBar::levelText(4));
        }
        Appearance::shared().setOverride(std::nullopt);
    }

    void anUnreadableProjectShowsThePlaceholder()
    {
        testing::TemporaryHome home;
        testing::ProjectFixture project;  // never rendered: no current layout
        StudioSession session(project.root());
        QVERIFY(session.loadError());
        PosterView view(session);
        view.resize(900, 600);
        view.show();
        QVERIFY(view.placeholder() != nullptr);
        QCOMPARE(view.placeholder()->title(), QStringLiteral("The mosaic could not be read"));
        QCOMPARE(view.placeholder()->detail(), *session.loadError());
        QVERIFY(!view.scroll().isVisible());
        QVERIFY(view.zoomBar().isVisible());
        testing::saveScreenshot(view, "poster-view-unreadable");
    }
};

RIRAZOVAR_QT_TEST(PosterViewTest)

}  // namespace rirazovar

#include "poster_view_test.moc"
