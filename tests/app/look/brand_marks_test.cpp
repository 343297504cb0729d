#include "app/look/brand_marks.h"

#include <QImage>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class BrandMarksTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { registerAppFonts(); }
    void init() { Appearance::shared().setOverride(false); }
    void cleanup() { installInterfaceLanguage("en"); }
    void theMarkFillsTheShorterEdgeCentred();
    void smallMarksDrawThirteenTilesWithoutTheHeart();
    void theIconLooksTheSameInBothAppearances();
    void theLockupsNightFollowsTheAppearance();
    void anOccasionWithAShapeDrawsTheShape();
    void anOccasionWithoutAShapeShrinksToHalfThenShortens();
};

void BrandMarksTest::theMarkFillsTheShorterEdgeCentred()
{
    const struct {
        QRectF space;
        QRectF square;
    } cases[] = {
        {{0, 0, 100, 60}, {20, 0, 60, 60}},
        {{0, 0, 60, 100}, {0, 20, 60, 60}},
        {{10, 5, 120, 120}, {10, 5, 120, 120}},
    };
    for (const auto& c : cases) {
        const auto drawing = BrandMark::drawing(c.space, 1);
        QCOMPARE(drawing.square, c.square);
        const double unit = c.square.width() / 120;
        // The first tile: 7, 7 in the design square, 18 on a side.
        QCOMPARE(drawing.tiles.front().rect, QRectF(c.square.x() + 7 * unit, c.square.y() + 7 * unit, 18 * unit, 18 * unit));
        QCOMPARE(drawing.tiles.front().radius, 3 * unit);
        for (const auto& tile : drawing.tiles)
            QVERIFY(c.square.contains(tile.rect));
        QVERIFY(c.square.contains(drawing.heart.boundingRect()));
    }
}

void BrandMarksTest::smallMarksDrawThirteenTilesWithoutTheHeart()
{
    const struct {
        double side;
        double scale;
        bool full;
    } cases[] = {{14, 2, false}, {16, 2, true}, {31, 1, false}, {32, 1, true}, {15.9, 2, false}, {64, 1, true}};
    for (const auto& c : cases) {
        const auto drawing = BrandMark::drawing(QRectF(0, 0, c.side, c.side), c.scale);
        const QString name = QString("%1 points at %2×").arg(c.side).arg(c.scale);
        QVERIFY2(drawing.fullDetail == c.full, qPrintable(name));
        QVERIFY2(drawing.tiles.size() == (c.full ? 12u : 13u), qPrintable(name));
        QVERIFY2(drawing.heart.isEmpty() == !c.full, qPrintable(name));
        if (!c.full) {
            // Larger tiles, moved out by 2: the thirteenth in the middle.
            const double unit = c.side / 120;
            QCOMPARE(drawing.tiles.front().rect, QRectF(5 * unit, 5 * unit, 22 * unit, 22 * unit));
            QCOMPARE(drawing.tiles.back().rect, QRectF(49 * unit, 49 * unit, 22 * unit, 22 * unit));
            QVERIFY(drawing.tiles.back().tile == BrandMark::Tile::deep);
        }
    }
}

void BrandMarksTest::theIconLooksTheSameInBothAppearances()
{
    Appearance::shared().setOverride(false);
    const QImage light = AppIconMark::pixmap(120).toImage();
    Appearance::shared().setOverride(true);
    const QImage dark = AppIconMark::pixmap(120).toImage();
    QCOMPARE(light, dark);
    // Transparent outside the rounded corners, cream inside, the night tile navy: 0.125 × 120 of
    // padding, then the tile at 7 of the mark's 120 units (here 90 points wide).
    QCOMPARE(qAlpha(light.pixel(1, 1)), 0);
    QCOMPARE(QColor(light.pixel(60, 5)), QColor(0xF4EDE1));
    QCOMPARE(QColor(light.pixel(15 + 8, 15 + 8)), QColor(0x1F3270));

    const QIcon icon = AppIconMark::icon();
    QCOMPARE(icon.availableSizes().size(), 8);
    QVERIFY(icon.availableSizes().contains(QSize(512, 512)));
}

void BrandMarksTest::theLockupsNightFollowsTheAppearance()
{
    BrandLockup lockup(20);
    lockup.resize(lockup.sizeHint());
    QCOMPARE(lockup.accessibleName(), QString("rirazovar"));
    const double t = 1.12 * 20;
    const double markSide = 1.38 * t;
    QVERIFY(lockup.sizeHint().width() > markSide + 0.33 * t + 60);
    // The first night tile: 7 to 25 of the mark's 120 units.
    const QPoint tile(static_cast<int>(markSide * 16 / 120), static_cast<int>((lockup.height() - markSide) / 2 + markSide * 16 / 120));
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        const QImage image = lockup.grab().toImage();
        QCOMPARE(QColor(image.pixel(tile)), StudioPalette::night.resolved(dark));
    }
}

void BrandMarksTest::anOccasionWithAShapeDrawsTheShape()
{
    installInterfaceLanguage("fr");
    OccasionMark heart(QString::fromUtf8("\u2665"), 40);
    QVERIFY(heart.shape().has_value());
    QCOMPARE(heart.accessibleName(), QString::fromUtf8("cœur"));
    QCOMPARE(heart.sizeHint(), QSize(static_cast<int>(std::ceil(1.05 * 40 * 1.025)), 42));
    heart.resize(heart.sizeHint());
    const QImage image = heart.grab().toImage();
    QCOMPARE(QColor(image.pixel(image.width() / 2, image.height() / 2)), StudioPalette::flame.resolved(false));

    OccasionMark tree(QString::fromUtf8("\U0001F384"), 40);
    QVERIFY(tree.shape().has_value());
    QCOMPARE(tree.accessibleName(), QString::fromUtf8("sapin de Noël"));
}

void BrandMarksTest::anOccasionWithoutAShapeShrinksToHalfThenShortens()
{
    OccasionMark mark("MAMA", 40);
    QVERIFY(!mark.shape());
    QCOMPARE(mark.accessibleName(), QString("MAMA"));
    const double natural = mark.sizeHint().width();
    const struct {
        double width;
        double size;
        bool shortened;
    } cases[] = {
        {natural + 10, 40, false},
        {natural * 0.75, 30, false},
        {natural * 0.5, 20, false},
        {natural * 0.3, 20, true},
    };
    for (const auto& c : cases) {
        const auto fit = mark.textFit(c.width);
        const QString name = QString("width %1").arg(c.width);
        QVERIFY2(std::abs(fit.size - c.size) < 0.5, qPrintable(name + ": size " + QString::number(fit.size)));
        QVERIFY2((fit.text != "MAMA") == c.shortened, qPrintable(name + ": " + fit.text));
        if (c.shortened)
            QVERIFY(fit.text.endsWith(QChar(0x2026)) || fit.text.isEmpty());
    }
}

RIRAZOVAR_QT_TEST(BrandMarksTest)

}  // namespace rirazovar

#include "brand_marks_test.moc"
