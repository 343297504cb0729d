#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <cmath>
#include <memory>

#include "app/studio/canvas/canvas_zoom.h"
#include "app/studio/canvas/fitting_scroll_view.h"
#include "app/studio/canvas/poster_canvas.h"
#include "app/studio/canvas/poster_canvas_view.h"
#include "app/studio/canvas/zoom_bar.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

struct Zoomed {
    std::unique_ptr<FittingScrollView> scroll = std::make_unique<FittingScrollView>();
    CanvasZoom zoom;
    ZoomBar bar{zoom};

    Zoomed()
    {
        zoom.setScroll(scroll.get());
        scroll->resize(856, 656);
        scroll->show();
        PosterCanvas{}.update(*scroll);
    }
};

}  // namespace

class FittingScrollViewTest : public QObject {
    Q_OBJECT

private slots:
    void fitsThePosterWithAMargin()
    {
        const struct {
            QSizeF visible;
            QSizeF canvas;
            QSize fitted;
        } cases[] = {
            {{856, 656}, {2400, 1697}, {800, 566}},
            {{1000, 700}, {1697, 2400}, {455, 644}},
            {{150, 120}, {2400, 1697}, {100, 70}},
            {{20, 20}, {2400, 1697}, {100, 70}},
            {{856, 656}, {2400, 0}, {800, 70}},
        };
        for (const auto& test : cases)
            QVERIFY2(FittingScrollView::fittedSize(test.visible, test.canvas) == test.fitted,
                     qPrintable(QStringLiteral("%1×%2 in %3×%4")
                                    .arg(test.canvas.width())
                                    .arg(test.canvas.height())
                                    .arg(test.visible.width())
                                    .arg(test.visible.height())));

        // The view refits as it is resized, and keeps a narrower poster in the middle.
        FittingScrollView scroll;
        scroll.resize(856, 656);
        scroll.show();
        PosterCanvas inputs;
        inputs.update(scroll);
        QCOMPARE(scroll.canvas().fittedSize(), QSizeF(800, 566));
        QCOMPARE(scroll.canvas().origin(), QPointF(28, 45));
        scroll.resize(1400, 656);
        QCOMPARE(scroll.canvas().fittedSize(), QSizeF(849, 600));
        QCOMPARE(scroll.canvas().origin(), QPointF(275, 28));
        // A canvas of no width keeps the size before.
        inputs.canvasSize = QSizeF(0, 500);
        inputs.update(scroll);
        QCOMPARE(scroll.canvas().canvasSize(), QSizeF(2400, 1697));
    }

    void zoomClampsAndStepsThroughTheLevels()
    {
        CanvasZoom alone;
        alone.set(2, false);
        QCOMPARE(alone.level(), 1.0);

        Zoomed zoomed;
        const struct {
            double asked;
            double level;
        } clamps[] = {{0.5, 1}, {9, 6}, {2, 2}, {std::nan(""), 1}};
        for (const auto& test : clamps) {
            zoomed.zoom.set(test.asked, false);
            QCOMPARE(zoomed.zoom.level(), test.level);
            QCOMPARE(zoomed.scroll->magnification(), test.level);
        }

        // 100 % → 600 % → 100 % with the buttons, each step published at once.
        zoomed.zoom.set(1, false);
        ZoomBar& bar = zoomed.bar;
        const auto buttons = [&bar] {
            return QString::fromLatin1("%1%2%3")
                .arg(bar.zoomOutAction().isEnabled() ? 'o' : '-')
                .arg(bar.zoomInAction().isEnabled() ? 'i' : '-')
                .arg(bar.fitAction().isEnabled() ? 'f' : '-');
        };
        QCOMPARE(buttons(), QStringLiteral("-i-"));
        std::vector<int> up, down;
        for (int press = 0; press < 5; ++press) {
            bar.zoomInAction().trigger();
            up.push_back(static_cast<int>(std::lround(zoomed.zoom.level() * 100)));
        }
        QCOMPARE(up, (std::vector<int>{150, 225, 338, 506, 600}));
        QCOMPARE(buttons(), QStringLiteral("o-f"));
        QCOMPARE(bar.levelLabel().text(), ZoomBar::levelText(6));
        for (int press = 0; press < 5; ++press) {
            bar.zoomOutAction().trigger();
            down.push_back(static_cast<int>(std::lround(zoomed.zoom.level() * 100)));
        }
        QCOMPARE(down, (std::vector<int>{400, 267, 178, 119, 100}));
        QCOMPARE(buttons(), QStringLiteral("-i-"));
        zoomed.zoom.set(1.2, false);
        QCOMPARE(buttons(), QStringLiteral("oif"));
        bar.fitAction().trigger();
        QCOMPARE(zoomed.zoom.level(), 1.0);
        QTRY_COMPARE(zoomed.scroll->magnification(), 1.0);

        // Shortcuts and tooltips name Ctrl.
        QCOMPARE(bar.zoomOutAction().toolTip(), QStringLiteral("Zoom out (Ctrl+−)"));
        QCOMPARE(bar.zoomInAction().shortcuts().front(), QKeySequence(Qt::CTRL | Qt::Key_Equal));
        QCOMPARE(bar.fitAction().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_0));
        QCOMPARE(bar.fitButton().accessibleName(), QStringLiteral("Fit"));
    }

    void theLevelFollowsTheScrollViewPastATolerance()
    {
        Zoomed zoomed;
        QSignalSpy published(&zoomed.zoom, &CanvasZoom::levelChanged);
        zoomed.scroll->setMagnification(1.0004, zoomed.scroll->visibleCentre());
        QCOMPARE(zoomed.zoom.level(), 1.0);
        QCOMPARE(published.count(), 0);

        zoomed.scroll->setMagnification(1, zoomed.scroll->visibleCentre());
        // Ctrl and the wheel magnify around the pointer, keeping the poster's point under it.
        PosterCanvasView& canvas = zoomed.scroll->canvas();
        const QPointF pointer(500, 400);
        const QPointF underPointer = canvas.viewPoint(pointer);
        QWheelEvent wheel(pointer, canvas.mapToGlobal(pointer), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&canvas, &wheel);
        QCOMPARE(zoomed.scroll->magnification(), 1.25);
        QCOMPARE(zoomed.zoom.level(), 1.25);
        QVERIFY((canvas.viewPoint(pointer) - underPointer).manhattanLength() < 1);

        // Scrolling publishes nothing; a bigger zoom does.
        published.clear();
        zoomed.scroll->horizontalScrollBar()->setValue(40);
        QCOMPARE(published.count(), 0);
        zoomed.scroll->magnifyAround(3.2 / 1.25, pointer);
        QCOMPARE(zoomed.zoom.level(), 3.2);

        // Gone, the scroll view leaves the level at magnification 1.
        zoomed.scroll.reset();
        zoomed.zoom.syncFromScrollView();
        QCOMPARE(zoomed.zoom.level(), 1.0);
    }

    void aPanScrollsWithinTheMagnifiedPoster()
    {
        Zoomed zoomed;
        zoomed.zoom.set(2, false);
        QScrollBar& horizontal = *zoomed.scroll->horizontalScrollBar();
        QVERIFY(horizontal.maximum() > 0);
        horizontal.setValue(horizontal.maximum());
        PosterCanvasView& canvas = zoomed.scroll->canvas();
        // The poster's right edge meets the viewport's.
        QCOMPARE(std::lround(canvas.origin().x() + canvas.fittedSize().width() * 2), long(canvas.width()));
        // At magnification 1 nothing scrolls and the poster is centred again.
        zoomed.zoom.set(1, false);
        QCOMPARE(horizontal.maximum(), 0);
        QCOMPARE(canvas.origin(), QPointF(28, 45));
    }
};

RIRAZOVAR_QT_TEST(FittingScrollViewTest)

}  // namespace rirazovar

#include "fitting_scroll_view_test.moc"
