#include "app/studio/six_tile_mark.h"

#include <QAccessible>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/brand_marks.h"
#include "app/studio/decorative.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class SixTileMarkTest : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void placesSixTilesOverTheFrame();
    void paintsTheBrandColoursInBothAppearances();
};

void SixTileMarkTest::placesSixTilesOverTheFrame()
{
    const struct {
        QSizeF frame;
        double gap, width, height, radius;
    } cases[] = {
        // The design ideas button's frame: gap 2.72, tiles 9.52 × 10.64, corners about 1.71.
        {{34, 24}, 2.72, 9.52, 10.64, 0.18 * 9.52},
        // Twice as wide: the gap stays 8 % of the width, the tiles take the rest.
        {{68, 24}, 5.44, 19.04, 9.28, 0.18 * 9.28},
        {{0, 0}, 0, 0, 0, 0},
    };
    const AdaptiveColour colours[] = {StudioPalette::night, BrandMark::coralTile, BrandMark::butterTile,
                                      BrandMark::butterTile, BrandMark::deepTile, StudioPalette::night};
    for (const auto& c : cases) {
        const QString name = QString("%1 × %2").arg(c.frame.width()).arg(c.frame.height());
        const auto tiles = SixTileMark::tiles(c.frame);
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const auto& tile = tiles[i];
            const double column = static_cast<double>(i % 3);
            const double row = static_cast<double>(i / 3);
            const QRectF expected(column * (c.width + c.gap), row * (c.height + c.gap), c.width, c.height);
            QVERIFY2(std::abs(tile.rect.x() - expected.x()) < 1e-9 && std::abs(tile.rect.y() - expected.y()) < 1e-9 &&
                         std::abs(tile.rect.width() - expected.width()) < 1e-9 &&
                         std::abs(tile.rect.height() - expected.height()) < 1e-9,
                     qPrintable(name + QString(", tile %1").arg(i)));
            QVERIFY2(std::abs(tile.cornerRadius - c.radius) < 1e-9, qPrintable(name));
            QVERIFY2(tile.colour == colours[i], qPrintable(name + QString(", tile %1").arg(i)));
        }
        // The last column ends at the frame's right edge, the second row at its bottom.
        QVERIFY2(std::abs(tiles[5].rect.right() - c.frame.width()) < 1e-9, qPrintable(name));
        QVERIFY2(std::abs(tiles[5].rect.bottom() - c.frame.height()) < 1e-9, qPrintable(name));
    }
    QCOMPARE(qRound(SixTileMark::tiles({34, 24})[0].cornerRadius * 100), 171);
}

void SixTileMarkTest::paintsTheBrandColoursInBothAppearances()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        SixTileMark mark;
        QVERIFY(isDecorative(mark));
        QCOMPARE(QAccessible::queryAccessibleInterface(&mark)->role(), QAccessible::NoRole);
        mark.resize(68, 48);
        mark.show();
        QVERIFY(QTest::qWaitForWindowExposed(&mark));
        const QImage image = testing::picture(mark);
        const auto tiles = SixTileMark::tiles(QSizeF(68, 48));
        for (std::size_t i = 0; i < tiles.size(); ++i) {
            const QColor seen = image.pixelColor(tiles[i].rect.center().toPoint());
            QVERIFY2(testing::near(seen, tiles[i].colour.resolved(dark), 1),
                     qPrintable(QString("tile %1: %2").arg(i).arg(seen.name())));
        }
        // Night is the navy of the light appearance and the cream of the dark one.
        QCOMPARE(image.pixelColor(tiles[0].rect.center().toPoint()).rgb() & 0xFFFFFF, dark ? 0xF4EDE1u : 0x1F3270u);
    }
}

RIRAZOVAR_QT_TEST(SixTileMarkTest)

}  // namespace rirazovar

#include "six_tile_mark_test.moc"
