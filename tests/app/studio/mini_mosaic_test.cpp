#include "app/studio/mini_mosaic.h"

#include <QAccessible>
#include <QTest>

#include "app/look/appearance.h"
#include "app/studio/decorative.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class MiniMosaicTest : public QObject {
    Q_OBJECT
private slots:
    void laysOutNByNCellsIn22Points();
    void keepsItsSizeAndHidesFromAssistiveTechnology();
    void drawsInTheInheritedTextColour();
};

void MiniMosaicTest::laysOutNByNCellsIn22Points()
{
    const struct {
        int cells;
        double side;
        double radius;
    } cases[] = {
        {0, 0, 0},         {-1, 0, 0},        {1, 22, 2},        {3, 19.0 / 3, 19.0 / 12},
        {5, 3.2, 0.8},     {7, 13.0 / 7, 13.0 / 28}, {16, 0, 0},  // 16 cells and 15 gaps need more than 22 points
    };
    for (const auto& c : cases) {
        const QString name = QString::number(c.cells);
        const auto grid = MiniMosaic::grid(c.cells);
        QVERIFY2(std::abs(grid.cellSide - c.side) < 1e-9, qPrintable(name));
        QVERIFY2(std::abs(grid.cornerRadius - c.radius) < 1e-9, qPrintable(name));
        const int n = c.side > 0 ? c.cells : 0;
        QCOMPARE(grid.cells.size(), static_cast<std::size_t>(n * n));
        if (n == 0)
            continue;
        // Row by row, 1.5 points apart, from one corner of the square to the other.
        QCOMPARE(grid.cells.front().topLeft(), QPointF(0, 0));
        QVERIFY2(std::abs(grid.cells.back().right() - 22) < 1e-9 && std::abs(grid.cells.back().bottom() - 22) < 1e-9,
                 qPrintable(name));
        if (n > 1) {
            QVERIFY2(std::abs(grid.cells[1].left() - grid.cells[0].right() - 1.5) < 1e-9, qPrintable(name));
            QVERIFY2(std::abs(grid.cells[static_cast<std::size_t>(n)].top() - grid.cells[0].bottom() - 1.5) < 1e-9,
                     qPrintable(name));
        }
    }
    // The callers' counts, as their pictures read: 6.33, 3.2 and 1.86 points.
    QCOMPARE(qRound(MiniMosaic::grid(3).cellSide * 100), 633);
    QCOMPARE(qRound(MiniMosaic::grid(7).cellSide * 100), 186);
}

void MiniMosaicTest::keepsItsSizeAndHidesFromAssistiveTechnology()
{
    for (const int cells : {0, 1, 3, 5, 7}) {
        MiniMosaic mosaic(cells);
        QCOMPARE(mosaic.size(), QSize(22, 22));
        QCOMPARE(mosaic.minimumSize(), QSize(22, 22));
        QCOMPARE(mosaic.maximumSize(), QSize(22, 22));
    }
    MiniMosaic mosaic(5);
    QVERIFY(isDecorative(mosaic));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&mosaic);
    QVERIFY(accessible != nullptr);
    QCOMPARE(accessible->role(), QAccessible::NoRole);
    QVERIFY(accessible->state().invisible);
    QVERIFY(accessible->text(QAccessible::Name).isEmpty());
}

void MiniMosaicTest::drawsInTheInheritedTextColour()
{
    QWidget parent;
    parent.setAutoFillBackground(true);
    QPalette palette = parent.palette();
    palette.setColor(QPalette::Window, Qt::white);
    palette.setColor(QPalette::WindowText, QColor(0xA9, 0x48, 0x3A));
    parent.setPalette(palette);
    parent.resize(22, 22);
    auto* mosaic = new MiniMosaic(1, &parent);
    parent.show();
    QVERIFY(QTest::qWaitForWindowExposed(&parent));
    QImage image = testing::picture(parent);
    // One cell fills the square at 75 %; its 2-point corners leave the very corner white.
    const QColor expected = testing::over(QColor::fromRgbF(0xA9 / 255.0f, 0x48 / 255.0f, 0x3A / 255.0f, 0.75f), Qt::white);
    QVERIFY2(testing::near(image.pixelColor(11, 11), expected), qPrintable(image.pixelColor(11, 11).name()));
    QVERIFY(image.pixelColor(0, 0).lightness() > image.pixelColor(11, 11).lightness());

    // With no cells nothing is drawn.
    mosaic->setCells(0);
    image = testing::picture(parent);
    QCOMPARE(image.pixelColor(11, 11), QColor(Qt::white));
}

RIRAZOVAR_QT_TEST(MiniMosaicTest)

}  // namespace rirazovar

#include "mini_mosaic_test.moc"
