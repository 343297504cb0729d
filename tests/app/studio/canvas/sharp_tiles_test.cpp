#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <string>

#include "app/studio/canvas/sharp_tiles.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

// A project whose tile files p0 … p3 are 1000-pixel squares of one colour each.
struct TileFiles {
    testing::TemporaryFolder folder;
    ProjectStore store{folder.path()};

    TileFiles()
    {
        std::filesystem::create_directories(store.data() / "tiles");
        const QColor colours[] = {Qt::darkGreen, Qt::darkRed, Qt::darkBlue, Qt::darkYellow};
        for (int index = 0; index < 4; ++index) {
            QImage photo(1000, 1000, QImage::Format_RGB32);
            photo.fill(colours[index]);
            photo.save(QString::fromStdString((store.data() / "tiles" / ("p" + std::to_string(index) + ".jpg")).string()));
        }
    }
};

// A tile 1.25 times as high as wide, drawn `width` device pixels wide.
SharpTiles::Request drawnAt(const std::string& id, int width)
{
    return {id, SharpTiles::sizeClass(width), 1.25, 0.05, QSize(width, width * 5 / 4)};
}

}  // namespace

class SharpTilesTest : public QObject {
    Q_OBJECT

private slots:
    void drawnImagesTakeTheTilesSizeOnScreen()
    {
        const TileFiles files;
        SharpTiles tiles;
        tiles.setFolder(files.store);
        tiles.request(drawnAt("p0", 200));
        tiles.waitForDecodes();
        // The level at the class and the image at the tile's size, from one read of the file.
        QCOMPARE(tiles.decodesStarted(), std::int64_t{1});
        QCOMPARE(tiles.count(), qsizetype{1});
        QCOMPARE(tiles.image("p0", 256).image->size(), QSize(256, 320));
        const QImage* drawn = tiles.drawn("p0", QSize(200, 250));
        QVERIFY(drawn != nullptr);
        QCOMPARE(drawn->size(), QSize(200, 250));
        QCOMPARE(drawn->pixelColor(0, 0).alpha(), 0);  // its corners rounded
        QVERIFY(std::abs(drawn->pixelColor(100, 125).green() - QColor(Qt::darkGreen).green()) <= 8);
        QVERIFY(tiles.drawn("p0", QSize(201, 251)) == nullptr);

        // Zooming draws the next size from the level held, and it replaces the one before; the file is
        // read again only for more pixels than were read (a quarter of it: 250 × 250) or for a new class.
        const struct {
            int width;
            std::int64_t decodes;
        } zooms[] = {{190, 1}, {240, 2}, {250, 2}, {300, 3}, {240, 3}};
        for (const auto& zoom : zooms) {
            tiles.request(drawnAt("p0", zoom.width));
            tiles.waitForDecodes();
            const QString which = QString::number(zoom.width);
            QVERIFY2(tiles.drawn("p0", QSize(zoom.width, zoom.width * 5 / 4)) != nullptr, qPrintable(which));
            QVERIFY2(tiles.decodesStarted() == zoom.decodes, qPrintable(which));
            QVERIFY2(tiles.drawnCount() == 1, qPrintable(which));
        }
        QVERIFY(tiles.bytes() <= tiles.budget());
    }

    void aPhotoInTilesOfTwoSizesKeepsAnImageForEach()
    {
        const TileFiles files;
        SharpTiles tiles;
        tiles.setFolder(files.store);
        // The photo shows at 120 and at 200 pixels across; 160 was shown before the zoom moved on.
        tiles.shown = [](const std::string&, QSize pixels) { return pixels.width() == 120 || pixels.width() == 200; };
        for (const int width : {160, 120, 200}) {
            tiles.request(drawnAt("p0", width));
            tiles.waitForDecodes();
        }
        QCOMPARE(tiles.drawnCount(), qsizetype{2});
        QVERIFY(tiles.drawn("p0", QSize(120, 150)) != nullptr);
        QVERIFY(tiles.drawn("p0", QSize(200, 250)) != nullptr);
        QVERIFY(tiles.drawn("p0", QSize(160, 200)) == nullptr);
        // Both held, nothing more is made for them.
        const auto decodes = tiles.decodesStarted();
        tiles.request(drawnAt("p0", 120));
        tiles.request(drawnAt("p0", 200));
        QCOMPARE(tiles.waiting(), qsizetype{0});
        QCOMPARE(tiles.decodesStarted(), decodes);
    }

    void aTileFileIsReadAtTheReductionItsTileNeeds()
    {
        const TileFiles files;
        const struct {
            QSize drawn;
            int sizeClass;
            QSize detail;  // empty: all the file has for the level
        } cases[] = {
            {QSize(100, 125), 128, QSize(125, 125)},  // an eighth, scaled up to the class
            {QSize(110, 137), 128, QSize()},          // an eighth is short of 137 rows: a quarter, scaled down
            {QSize(200, 250), 256, QSize(250, 250)},  // a quarter
            {QSize(300, 375), 512, QSize(500, 500)},  // a half
            {QSize(600, 750), 1024, QSize()},         // the whole file
            {QSize(), 512, QSize()},                  // no drawn size: at the class, as before
        };
        for (const auto& test : cases) {
            const auto decoded = SharpTiles::decodeLevel(files.store, {"p1", test.sizeClass, 1.25, 0, test.drawn});
            const QString which = QStringLiteral("%1 wide").arg(test.drawn.width());
            QVERIFY2(decoded.has_value(), qPrintable(which));
            const int width = std::min(test.sizeClass, 1000);
            QVERIFY2(decoded->level.size() == QSize(width, width * 5 / 4), qPrintable(which));
            QVERIFY2(decoded->detail == test.detail, qPrintable(which));
        }
    }

    void somethingHeldStandsInUntilTheImageComes()
    {
        const TileFiles files;
        SharpTiles tiles;
        tiles.setFolder(files.store);
        QVERIFY(tiles.standIn("p2", QSize(100, 125)) == nullptr);
        tiles.request(drawnAt("p2", 100));
        tiles.waitForDecodes();
        const QImage* level = tiles.image("p2", 128).image;
        const QImage* drawn = tiles.drawn("p2", QSize(100, 125));
        QVERIFY(level != nullptr && drawn != nullptr);
        // Nearest in width: the image drawn at 100 for 90 and 110, the level (128) for 125 and 300.
        const struct {
            int width;
            const QImage* standIn;
        } cases[] = {{90, drawn}, {110, drawn}, {125, level}, {300, level}};
        for (const auto& test : cases)
            QVERIFY2(tiles.standIn("p2", QSize(test.width, test.width * 5 / 4)) == test.standIn,
                     qPrintable(QString::number(test.width)));
    }

    void aZoomThatMovesOnLeavesNoWorkBehind()
    {
        const TileFiles files;
        SharpTiles tiles;
        tiles.setFolder(files.store);
        // Asked for at three sizes before any work starts: only the last is made.
        for (const int width : {60, 120, 250})
            tiles.request(drawnAt("p3", width));
        QCOMPARE(tiles.waiting(), qsizetype{1});
        tiles.waitForDecodes();
        QCOMPARE(tiles.decodesStarted(), std::int64_t{1});
        QVERIFY(tiles.drawn("p3", QSize(250, 312)) != nullptr);
        QCOMPARE(tiles.count(), qsizetype{1});

        // Tiles that left the view meanwhile are never read.
        tiles.wanted = [](const std::string& id, int) { return id != "p1"; };
        tiles.request(drawnAt("p1", 120));
        tiles.request(drawnAt("p0", 120));
        tiles.waitForDecodes();
        QCOMPARE(tiles.decodesStarted(), std::int64_t{2});
        QVERIFY(tiles.drawn("p1", QSize(120, 150)) == nullptr);
        QVERIFY(tiles.drawn("p0", QSize(120, 150)) != nullptr);

        // The end of the work is told once, and only when it stored something: a file that cannot be
        // read, tried again at every frame, does not make one more.
        QSignalSpy idle(&tiles, &SharpTiles::idle);
        tiles.request(drawnAt("p2", 120));
        tiles.request(drawnAt("p3", 120));
        tiles.waitForDecodes();
        QCOMPARE(idle.count(), 1);
        tiles.request(drawnAt("missing", 120));
        tiles.waitForDecodes();
        QCOMPARE(idle.count(), 1);

        // Another project lets everything go.
        tiles.setFolder(ProjectStore(testing::TemporaryFolder().path()));
        QCOMPARE(tiles.count(), qsizetype{0});
        QCOMPARE(tiles.drawnCount(), qsizetype{0});
        QCOMPARE(tiles.bytes(), qsizetype{0});
    }
};

RIRAZOVAR_QT_TEST(SharpTilesTest)

}  // namespace rirazovar

#include "sharp_tiles_test.moc"
