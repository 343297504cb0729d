#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <QVariantAnimation>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "app/look/appearance.h"
#include "app/look/poster_canvas_look.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_palette.h"
#include "app/studio/canvas/fitting_scroll_view.h"
#include "app/studio/canvas/poster_canvas.h"
#include "app/studio/canvas/poster_canvas_view.h"
#include "app/studio/canvas/poster_pictures.h"
#include "app/studio/canvas/sharp_tiles.h"
#include "app/studio/canvas/tile_grid.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using Slot = PosterCanvas::Slot;
using Tile = PosterCanvas::Tile;

namespace {

// A 2400 × 1697 canvas of 10 × 7 tiles of 200 × 200 canvas pixels, 20 apart, from (100, 200); tile 7 is
// the eighth of the first row.
std::vector<Tile> gridTiles(const std::string& prefix = "p")
{
    std::vector<Tile> tiles;
    for (int row = 0; row < 7; ++row)
        for (int column = 0; column < 10; ++column) {
            const int index = row * 10 + column;
            tiles.push_back({prefix + std::to_string(index), QRectF(100 + column * 220, 200 + row * 180, 200, 160),
                             QStringLiteral("Photo %1").arg(index + 1), true});
        }
    return tiles;
}

QImage flatPreview(QColor colour, int width = 2400)
{
    QImage image(width, width * 1697 / 2400, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A canvas in its scroll view, 856 × 656 points, so the poster is fitted to 800 × 566 at (28, 45).
struct Canvas {
    std::unique_ptr<FittingScrollView> scroll = std::make_unique<FittingScrollView>();
    PosterCanvas inputs;
    std::vector<std::optional<Slot>> selected;
    std::vector<Slot> replaced;
    int editedText = 0;

    explicit Canvas(std::vector<Tile> tiles = gridTiles())
    {
        inputs.tiles = std::move(tiles);
        inputs.onSelect = [this](std::optional<Slot> slot) { selected.push_back(slot); };
        inputs.onReplace = [this](Slot slot) { replaced.push_back(slot); };
        inputs.onEditText = [this] { ++editedText; };
        scroll->resize(856, 656);
        scroll->show();
        push();
    }
    void push() { inputs.update(*scroll); }
    PosterCanvasView& view() const { return scroll->canvas(); }
    // The widget point of a canvas pixel.
    QPoint at(QPointF canvasPixel) const
    {
        return view().widgetRect(QRectF(canvasPixel * view().scale(), QSizeF())).topLeft().toPoint();
    }
    QPoint centreOf(Slot slot) const { return view().widgetRect(view().viewRect(slot)).center().toPoint(); }
};

}  // namespace

class PosterCanvasViewTest : public QObject {
    Q_OBJECT

private slots:
    void hitTestsKeepTheFirstTileInTileOrder()
    {
        // Overlapping tiles: the first in order wins, as does a tile over a band.
        const std::vector<QRectF> rects{QRectF(0, 0, 100, 100), QRectF(50, 50, 100, 100), QRectF(400, 0, 10, 10),
                                        QRectF(0, 0, 1000, 1000)};
        const TileGrid grid(rects);
        const struct {
            QPointF point;
            std::optional<std::int64_t> tile;
        } cases[] = {
            {{10, 10}, 0},    {{60, 60}, 0},    {{120, 120}, 1}, {{99.9, 99.9}, 0}, {{100, 100}, 1},
            {{405, 5}, 2},    {{410, 5}, 3},    {{999, 999}, 3}, {{1000, 1000}, {}}, {{-1, 5}, {}},
        };
        for (const auto& test : cases)
            QVERIFY2(grid.tileAt(test.point) == test.tile,
                     qPrintable(QStringLiteral("at %1,%2").arg(test.point.x()).arg(test.point.y())));
        QVERIFY(!TileGrid().tileAt(QPointF(0, 0)));
    }

    void textBandsAnswerOnlyWhereNoTileIs()
    {
        // One tile reaching into the upper band (rows 50 to 170 of 1697, the middle 70 % of the width).
        Canvas canvas({{"a", QRectF(1000, 100, 200, 200), QStringLiteral("Photo 1"), true}});
        PosterCanvasView& view = canvas.view();
        QCOMPARE(view.fittedSize(), QSizeF(800, 566));
        const struct {
            QPointF pixel;
            QString toolTip;
        } cases[] = {
            {{1100, 150}, QStringLiteral("Photo 1")},                                  // tile beats band
            {{500, 100}, QStringLiteral("Click to change the name or the caption")},  // upper band
            {{1200, 1500}, QStringLiteral("Click to change the name or the caption")}, // lower band
            {{200, 100}, QString()},                                                   // left of the bands
            {{1200, 1000}, QString()},                                                 // between them
        };
        for (const auto& test : cases) {
            const QPointF point = test.pixel * view.scale();
            QCOMPARE(view.toolTipAt(point), test.toolTip);
        }

        // A 3394-pixel-high canvas moves the bands down with it.
        canvas.inputs.canvasSize = QSizeF(2400, 3394);
        canvas.push();
        QVERIFY(!view.inTextBand(QPointF(1200, 60) * view.scale()));
        QVERIFY(view.inTextBand(QPointF(1200, 250) * view.scale()));

        // Clicks: a band opens the wording, the tile selects, the background clears.
        canvas.inputs.canvasSize = QSizeF(2400, 1697);
        canvas.push();
        QTest::mouseClick(&view, Qt::LeftButton, {}, canvas.at({500, 100}));
        QTest::mouseClick(&view, Qt::LeftButton, {}, canvas.at({1100, 150}));
        QTest::mouseClick(&view, Qt::LeftButton, {}, canvas.at({1200, 1000}));
        QCOMPARE(canvas.editedText, 1);
        QCOMPARE(canvas.selected, (std::vector<std::optional<Slot>>{0, std::nullopt}));
    }

    void clicksMenusAndEscapeFollowEnabled()
    {
        for (const bool enabled : {true, false}) {
            Canvas canvas;
            canvas.inputs.enabled = enabled;
            canvas.push();
            PosterCanvasView& view = canvas.view();
            const QString which = enabled ? QStringLiteral("enabled") : QStringLiteral("not enabled");

            QTest::mouseClick(&view, Qt::LeftButton, {}, canvas.centreOf(12));
            QTest::mouseClick(&view, Qt::LeftButton, {}, canvas.at({50, 50}));
            // A double click as the desktop sends it: press, release, press and double click, release.
            QTest::mouseClick(&view, Qt::LeftButton, {}, canvas.centreOf(3));
            QTest::mouseDClick(&view, Qt::LeftButton, {}, canvas.centreOf(3));
            QTest::mouseRelease(&view, Qt::LeftButton, {}, canvas.centreOf(3));
            const std::vector<std::optional<Slot>> clicks =
                enabled ? std::vector<std::optional<Slot>>{12, std::nullopt, 3} : std::vector<std::optional<Slot>>{};
            QString got;
            for (const auto& slot : canvas.selected)
                got += slot ? QString::number(*slot) + QLatin1Char(' ') : QStringLiteral("none ");
            QVERIFY2(canvas.selected == clicks, qPrintable(which + QStringLiteral(": ") + got));

            canvas.selected.clear();
            QVERIFY2(view.menuFor(QPointF(canvas.at({50, 50}))) == nullptr, qPrintable(which));  // background
            QMenu* menu = view.menuFor(QPointF(canvas.centreOf(7)));
            QCOMPARE(menu != nullptr, enabled);
            if (menu != nullptr) {
                QCOMPARE(canvas.selected, (std::vector<std::optional<Slot>>{7}));
                QCOMPARE(menu->actions().size(), 1);
                QCOMPARE(menu->actions().front()->text(), QStringLiteral("Replace This Photo"));
                QCOMPARE(menu->actions().front()->data().value<qint64>(), qint64{7});
                menu->actions().front()->trigger();
                QCOMPARE(canvas.replaced, std::vector<Slot>{7});
                delete menu;
            }

            // Escape clears whatever enabled says, also with nothing selected.
            canvas.selected.clear();
            QTest::keyClick(&view, Qt::Key_Escape);
            QCOMPARE(canvas.selected, (std::vector<std::optional<Slot>>{std::nullopt}));
        }
    }

    void tooltipsAndScreenReadersAnswerPerTile()
    {
        Canvas canvas;
        PosterCanvasView& view = canvas.view();
        canvas.view().setAccessibleName(QStringLiteral("Anna’s mosaic, photographs forming 40"));
        QAccessibleInterface* group = QAccessible::queryAccessibleInterface(&view);
        QVERIFY(group != nullptr);
        QCOMPARE(group->role(), QAccessible::Grouping);
        QCOMPARE(group->text(QAccessible::Name), QStringLiteral("Anna’s mosaic, photographs forming 40"));
        QCOMPARE(group->childCount(), 71);
        QAccessibleInterface* text = group->child(0);
        QCOMPARE(text->role(), QAccessible::Button);
        QCOMPARE(text->text(QAccessible::Name), QStringLiteral("Click to change the name or the caption"));
        QAccessibleInterface* tile = group->child(13);
        QCOMPARE(tile->text(QAccessible::Name), QStringLiteral("Photo 13"));
        QCOMPARE(tile->rect(), QRect(view.mapToGlobal(view.widgetRect(view.viewRect(12)).toAlignedRect().topLeft()),
                                     view.widgetRect(view.viewRect(12)).toAlignedRect().size()));

        // Presses act while the pointer does not.
        canvas.inputs.enabled = false;
        canvas.push();
        tile->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        group->child(0)->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        QCOMPARE(canvas.selected, (std::vector<std::optional<Slot>>{12}));
        QCOMPARE(canvas.editedText, 1);

        // Made again only when the tiles or the fitted size change.
        const auto generation = view.accessibilityGeneration();
        canvas.inputs.selected = 4;
        canvas.push();
        canvas.push();
        QCOMPARE(view.accessibilityGeneration(), generation);
        canvas.inputs.tiles.pop_back();
        canvas.push();
        QCOMPARE(view.accessibilityGeneration(), generation + 1);
        QCOMPARE(QAccessible::queryAccessibleInterface(&view)->childCount(), 70);
        canvas.scroll->resize(1000, 656);
        QCOMPARE(view.accessibilityGeneration(), generation + 2);
    }

    void sharpTilesTakeOverPastTheThreshold()
    {
        // A 2400-pixel preview of a 2400-wide canvas shown 800 points wide at device ratio 2.
        Canvas canvas;
        canvas.inputs.image = flatPreview(Qt::gray);
        canvas.inputs.tileFolder = ProjectStore(testing::TemporaryFolder().path());
        canvas.push();
        PosterCanvasView& view = canvas.view();
        const struct {
            double magnification;
            bool sharp;
        } cases[] = {{1, false}, {1.5, false}, {1.875, false}, {1.9, true}, {4, true}, {6, true}};
        for (const auto& test : cases) {
            canvas.scroll->setMagnification(test.magnification, canvas.scroll->visibleCentre());
            QVERIFY2(view.drawsSharpTiles(2) == test.sharp, qPrintable(QString::number(test.magnification)));
        }
        canvas.scroll->setMagnification(1, {});
        QVERIFY(std::abs(view.neededDensity(2) - 2.0 / 3) < 1e-9);
        QCOMPARE(view.availableDensity(), 1.0);
        // Without a tile folder nothing is sharpened.
        canvas.inputs.tileFolder.reset();
        canvas.push();
        canvas.scroll->setMagnification(6, {});
        QVERIFY(!view.drawsSharpTiles(2));
    }

    void outlinesKeepTheirWidthOnScreenAtEveryZoom()
    {
        installStudioPalette();
        Appearance::shared().setOverride(false);
        const QColor grey(128, 128, 128);
        const QColor accent = StudioPalette::coral.resolved(false);
        const QColor halo = testing::over(QColor(0, 0, 0, 89), grey);
        for (const double magnification : {1.0, 4.0}) {
            Canvas canvas;
            canvas.inputs.image = flatPreview(grey);
            canvas.inputs.selected = 34;
            canvas.push();
            canvas.scroll->setMagnification(magnification, canvas.view().viewRect(34).center());
            const QRectF tile = canvas.view().widgetRect(canvas.view().viewRect(34));
            const QImage picture = testing::picture(canvas.view());
            // On screen, left of the tile: white 0–3 points out, the accent 3–6, the dark halo to 9.
            const int y = static_cast<int>(tile.center().y());
            const auto colourOut = [&](double points) {
                return picture.pixelColor(static_cast<int>(std::floor(tile.left() - points)), y);
            };
            const QString which = QStringLiteral("at %1×").arg(magnification);
            QVERIFY2(testing::near(colourOut(1.5), Qt::white, 8), qPrintable(which));
            QVERIFY2(testing::near(colourOut(4.5), accent, 8), qPrintable(which));
            QVERIFY2(testing::near(colourOut(7.5), halo, 8), qPrintable(which));
            QVERIFY2(testing::near(colourOut(11), grey, 3), qPrintable(which));
            if (magnification == 4)
                testing::saveScreenshot(canvas.view(), "poster-canvas-selection-4x");
        }
    }

    void swapsFadeOnlyAFewPhotosChangedInPlace()
    {
        ReducedMotion::shared().setOverride(false);
        const struct {
            const char* name;
            std::function<void(std::vector<Tile>&)> change;
            int layers;
        } cases[] = {
            {"one tile more", [](std::vector<Tile>& tiles) { tiles.push_back(tiles.front()); }, 0},
            {"nine swapped",
             [](std::vector<Tile>& tiles) {
                 for (int slot = 0; slot < 9; ++slot)
                     tiles[static_cast<std::size_t>(slot)].id += "-new";
             },
             0},
            {"three swapped",
             [](std::vector<Tile>& tiles) {
                 for (const int slot : {2, 30, 60})
                     tiles[static_cast<std::size_t>(slot)].id += "-new";
             },
             3},
            {"three moved", [](std::vector<Tile>& tiles) {
                 for (const int slot : {2, 30, 60})
                     tiles[static_cast<std::size_t>(slot)].rect.translate(5, 0);
             },
             0},
            {"nothing changed", [](std::vector<Tile>&) {}, 0},
        };
        for (const auto& test : cases) {
            Canvas canvas;
            canvas.inputs.image = flatPreview(Qt::red);
            canvas.push();
            // The new layout's tiles arrive before its preview.
            test.change(canvas.inputs.tiles);
            canvas.push();
            QCOMPARE(canvas.view().swapLayerCount(), 0);
            canvas.inputs.image = flatPreview(Qt::blue);
            canvas.push();
            QVERIFY2(canvas.view().swapLayerCount() == test.layers, test.name);
            // The same picture again starts nothing.
            canvas.view().swapAnimation()->stop();
            canvas.push();
            QVERIFY2(canvas.view().swapAnimation()->state() == QAbstractAnimation::Stopped, test.name);
        }
    }

    void reducedMotionEndsTheSwapAtOnce()
    {
        for (const bool reduced : {false, true}) {
            ReducedMotion::shared().setOverride(reduced);
            Canvas canvas;
            canvas.inputs.image = flatPreview(Qt::red);
            canvas.push();
            canvas.inputs.tiles[5].id = "swapped";
            canvas.inputs.image = flatPreview(Qt::blue);
            canvas.push();
            QCOMPARE(canvas.view().swapLayerCount(), 1);
            QCOMPARE(canvas.view().swapAnimation()->duration(), reduced ? 10 : 550);
            if (reduced)
                QTRY_COMPARE_WITH_TIMEOUT(canvas.view().swapLayerCount(), 0, 200);
            else {
                // Half way the old photo is still there, fading and shrinking over the new one.
                QVariantAnimation& swap = *canvas.view().swapAnimation();
                swap.pause();
                swap.setCurrentTime(275);
                QCOMPARE(canvas.view().swapLayerCount(), 1);
                testing::saveScreenshot(canvas.view(), "poster-canvas-swap-fading");
                swap.resume();
                QTRY_COMPARE_WITH_TIMEOUT(canvas.view().swapLayerCount(), 0, 2000);
            }
        }
        ReducedMotion::shared().setOverride(std::nullopt);
    }

    void sharpTilesStayWithinTheirBudgetAndReadOnlySafeNames()
    {
        const testing::TemporaryFolder folder;
        const ProjectStore store(folder.path());
        std::filesystem::create_directories(store.data() / "tiles");
        QImage photo(1000, 1000, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        for (int index = 0; index < 6; ++index)
            QVERIFY(photo.save(QString::fromStdString((store.data() / "tiles" / ("p" + std::to_string(index) + ".jpg")).string())));

        // Decoded at the size class asked for, never wider than the file, corners transparent.
        const auto decoded = SharpTiles::decode(store, {"p0", 256, 1, 0.1});
        QVERIFY(decoded);
        QCOMPARE(decoded->size(), QSize(256, 256));
        QCOMPARE(decoded->pixelColor(0, 0).alpha(), 0);
        QCOMPARE(SharpTiles::decode(store, {"p0", 2048, 0.5, 0})->size(), QSize(1000, 500));
        for (const std::string& unsafe : {std::string(), std::string("../tiles/p0"), std::string("p0/.."),
                                          std::string(".."), std::string("p0\0x", 4)})
            QVERIFY2(!SharpTiles::decode(store, {unsafe, 64, 1, 0}), unsafe.c_str());
        QVERIFY(!SharpTiles::decode(store, {"missing", 64, 1, 0}));

        const struct {
            double pixels;
            int sizeClass;
        } classes[] = {{1, 32}, {32, 32}, {33, 64}, {700, 1024}, {5000, 2048}};
        for (const auto& test : classes)
            QCOMPARE(SharpTiles::sizeClass(test.pixels), test.sizeClass);

        // A budget of three 512-pixel tiles keeps the three used last.
        const qsizetype tileBytes = qsizetype{512} * 512 * 4;
        SharpTiles tiles(3 * tileBytes);
        tiles.setFolder(store);
        for (int index = 0; index < 5; ++index) {
            tiles.request({"p" + std::to_string(index), 512, 1, 0});
            tiles.waitForDecodes();
            QVERIFY(tiles.bytes() <= tiles.budget());
        }
        QCOMPARE(tiles.count(), 3);
        QVERIFY(tiles.image("p0", 512).image == nullptr);
        QVERIFY(tiles.image("p4", 512).image != nullptr);
        // A nearby class stands in until the asked one arrives.
        QCOMPARE(tiles.image("p4", 1024).sizeClass, 512);

        // Requests no longer wanted as they leave the queue are never decoded.
        tiles.wanted = [](const std::string&, int) { return false; };
        const auto started = tiles.decodesStarted();
        tiles.request({"p5", 512, 1, 0});
        tiles.waitForDecodes();
        QCOMPARE(tiles.decodesStarted(), started);
        QCOMPARE(tiles.waiting(), qsizetype{0});
    }

    void picturesOfThePreviewShowWhatThePreviewDrawnShows()
    {
        // A preview with detail in every pixel, on a screen of ratio 2: the poster drawn from the preview's
        // pictures looks as when it is drawn from the preview itself.
        QImage detailed(2400, 1697, QImage::Format_RGB32);
        for (int y = 0; y < detailed.height(); ++y)
            for (int x = 0; x < detailed.width(); ++x)
                detailed.setPixel(x, y, qRgb(x * 7 % 256, y * 13 % 256, (x ^ y) % 256));
        for (const double magnification : {1.7, 2.5, 6.0}) {
            // A canvas of its own: no pictures of another zoom to stand in.
            Canvas canvas;
            canvas.inputs.image = detailed;
            canvas.push();
            PosterCanvasView& view = canvas.view();
            const auto frame = [&view] {
                QImage image(view.size() * 2, QImage::Format_ARGB32_Premultiplied);
                image.setDevicePixelRatio(2);
                image.fill(Qt::transparent);
                view.render(&image, QPoint(), QRegion(view.rect()), QWidget::DrawChildren);
                return image;
            };
            canvas.scroll->setMagnification(magnification, view.viewRect(34).center());
            // The first frame paints the preview itself and asks for its pictures; the next copies them.
            const QImage painted = frame();
            const QString which = QStringLiteral("at %1×").arg(magnification);
            QVERIFY2(view.posterPictures().busy(), qPrintable(which));
            view.posterPictures().waitForPictures();
            const QImage copied = frame();
            QVERIFY2(!view.posterPictures().busy(), qPrintable(which));
            int largest = 0;
            for (int y = 0; y < painted.height(); ++y)
                for (int x = 0; x < painted.width(); ++x) {
                    const QRgb a = painted.pixel(x, y);
                    const QRgb b = copied.pixel(x, y);
                    largest = std::max({largest, std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b)), std::abs(qAlpha(a) - qAlpha(b))});
                }
            // The same interpolation from the same place; only the painter's fixed-point stepping across a
            // row starts elsewhere (as it does when the view scrolls), which moves a level or a few on a
            // pattern that changes at every pixel.
            QVERIFY2(largest <= 8, qPrintable(which + QStringLiteral(": differ by %1").arg(largest)));
        }
    }

    void aLargerScreenKeepsMoreImages()
    {
        Canvas canvas;
        PosterCanvasView& view = canvas.view();
        static_cast<void>(testing::picture(view));
        QCOMPARE(view.sharpTiles().budget(), SharpTiles::byteBudget);
        QCOMPARE(view.posterPictures().budget(), PosterPictures::byteBudget);
        // 4000 × 2500 pixels of 4 bytes are 40 MB.
        canvas.scroll->resize(4000, 2500);
        static_cast<void>(testing::picture(view));
        const qsizetype screen = qsizetype{4} * view.width() * view.height();
        QCOMPARE(view.sharpTiles().budget(), 5 * screen);
        QCOMPARE(view.posterPictures().budget(), 2 * screen);
    }

    void closeUpsDrawTheTilesOwnImages()
    {
        const testing::TemporaryFolder folder;
        const ProjectStore store(folder.path());
        std::filesystem::create_directories(store.data() / "tiles");
        QImage photo(400, 320, QImage::Format_RGB32);
        photo.fill(Qt::darkGreen);
        QVERIFY(photo.save(QString::fromStdString((store.data() / "tiles" / "p34.jpg").string())));

        Canvas canvas;
        canvas.inputs.image = flatPreview(Qt::gray);
        canvas.inputs.tileFolder = store;
        canvas.inputs.tiles[35].whole = false;
        canvas.inputs.tiles[35].id = "p34";  // the same photo in a tile cut by the outline
        canvas.push();
        canvas.scroll->setMagnification(4, canvas.view().viewRect(34).center());
        PosterCanvasView& view = canvas.view();
        // The first paint reads nothing and asks; the tile keeps the preview's pixels until it arrives.
        QImage before = testing::picture(view);
        QVERIFY(testing::near(before.pixelColor(canvas.centreOf(34)), Qt::gray));
        view.sharpTiles().waitForDecodes();
        QCOMPARE(view.sharpTiles().count(), qsizetype{1});
        const QImage after = testing::picture(view);
        QVERIFY(testing::near(after.pixelColor(canvas.centreOf(34)), QColor(Qt::darkGreen), 12));
        QVERIFY(testing::near(after.pixelColor(canvas.centreOf(35)), Qt::gray));

        // Once the tile's image is laid into the pictures of the poster, the frame copies them alone and
        // looks the same.
        // (The tiles of the other photos have no file: they are tried again at every frame.)
        view.sharpTiles().waitForDecodes();
        view.posterPictures().waitForPictures();
        static_cast<void>(testing::picture(view));  // asks for the pictures with the tile laid in
        QVERIFY(view.posterPictures().busy());
        view.posterPictures().waitForPictures();
        const auto made = view.posterPictures().made();
        QCOMPARE(testing::picture(view), after);
        QVERIFY(!view.posterPictures().busy());
        QCOMPARE(view.posterPictures().made(), made);
    }
};

RIRAZOVAR_QT_TEST(PosterCanvasViewTest)

}  // namespace rirazovar

#include "poster_canvas_view_test.moc"
