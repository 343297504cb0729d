#include "app/design/design_grid.h"

#include <QTest>
#include <cmath>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

constexpr bool P = true;   // a portrait design
constexpr bool L = false;  // a landscape design

bool near(double a, double b) { return std::abs(a - b) < 0.01; }

}  // namespace

class DesignGridTest : public QObject {
    Q_OBJECT

private slots:
    void measuresTheGridToFitItsArea();
    void centresTheCardsAndTheShortLastRow();
    void standsOutOfATinyArea();
};

void DesignGridTest::measuresTheGridToFitItsArea()
{
    struct Case {
        const char* name;
        QSizeF area;
        std::vector<bool> portrait;
        double c, S, w, h, longEdge, columnWidth;
        std::vector<double> rowHeights;
    };
    const double landscapeRow = 1 / (99.0 / 70.0);
    const std::vector<Case> cases{
        {"six landscape, fitting the width", {1024, 600}, {L, L, L, L, L, L}, 322.6667, 2 * landscapeRow, 310.6667,
         342.2571, 310.6667, 322.6667, {219.6633, 219.6633}},
        {"seven in three rows, fitting the height", {1024, 900}, {P, L, L, P, L, L, P}, 322.6667, 3, 310.6667,
         239.3333, 239.3333, 322.6667, {239.3333, 239.3333, 239.3333}},
        {"all portrait: the width fit divided by the portrait aspect", {1024, 2000}, {P, P, P, P, P, P}, 322.6667, 2,
         439.3714, 942, 439.3714, 322.6667, {439.3714, 439.3714}},
        {"all portrait, fitting the height", {1024, 600}, {P, P, P, P, P, P}, 322.6667, 2, 439.3714, 242, 242,
         322.6667, {242, 242}},
        {"a landscape-only row lower than a portrait row", {1024, 700}, {P, P, P, L, L, L}, 322.6667,
         1 + landscapeRow, 310.6667, 342.1065, 310.6667, 322.6667, {310.6667, 219.6633}},
    };
    for (const Case& each : cases) {
        const DesignGrid grid = DesignGrid::measure(each.area, each.portrait, {}, {});
        const auto check = [&](const char* what, double actual, double expected) {
            QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("%1: %2 is %3, not %4")
                                                            .arg(each.name, what)
                                                            .arg(actual)
                                                            .arg(expected)));
        };
        check("c", grid.columnWidthBeforeFit, each.c);
        check("S", grid.rowFactors, each.S);
        check("w", grid.widthFit, each.w);
        check("h", grid.heightFit, each.h);
        check("L", grid.longEdge, each.longEdge);
        check("column width", grid.columnWidth, each.columnWidth);
        QVERIFY2(grid.rows.size() == each.rowHeights.size(), each.name);
        for (std::size_t row = 0; row < grid.rows.size(); ++row)
            check("row preview height", grid.rows[row].previewHeight, each.rowHeights[row]);
        // Every preview has the long edge; a portrait card is wide enough for its preview and the ring.
        check("portrait preview height", grid.portraitPreview.height(), grid.longEdge);
        check("portrait preview width", grid.portraitPreview.width(), grid.longEdge * 70 / 99);
        check("landscape preview width", grid.landscapePreview.width(), grid.longEdge);
        check("landscape preview height", grid.landscapePreview.height(), grid.longEdge * 70 / 99);
        QVERIFY2(grid.columnWidth >= grid.portraitPreview.width() + 12 - 0.01, each.name);
        // Fitted grids stay inside their area.
        for (const QRectF& card : grid.cards)
            QVERIFY2(QRectF(QPointF(), each.area).adjusted(-0.01, -0.01, 0.01, 0.01).contains(card), each.name);
    }
}

void DesignGridTest::centresTheCardsAndTheShortLastRow()
{
    const QSizeF area(1024, 900);
    const DesignGrid grid = DesignGrid::measure(area, {P, L, L, P, L, L, P}, {}, {});
    QCOMPARE(grid.rows.size(), std::size_t{3});
    QCOMPARE(grid.rows[2].designs, std::vector<std::int64_t>{6});
    // Rows of three fill the width: cards a column wide, 28 apart.
    QVERIFY(near(grid.cards[0].left(), 0));
    QVERIFY(near(grid.cards[1].left(), grid.columnWidth + 28));
    QVERIFY(near(grid.cards[2].right(), 1024));
    // The seventh card alone, one column wide, centred under the others.
    QVERIFY(near(grid.cards[6].width(), grid.columnWidth));
    QVERIFY(near(grid.cards[6].center().x(), 512));
    // Rows 16 apart; a card holds its framed preview and the caption's room; the grid centred in height.
    const double cardHeight = grid.longEdge + 12 + 38;
    QVERIFY(near(grid.cards[0].height(), cardHeight));
    QVERIFY(near(grid.cards[3].top(), grid.cards[0].bottom() + 16));
    QVERIFY(near(grid.cards[0].top(), 900 - grid.cards[6].bottom()));

    // A landscape-only row is lower: its cards are shorter by the difference of the preview heights.
    const DesignGrid mixed = DesignGrid::measure({1024, 700}, {P, P, P, L, L, L}, {}, {});
    QVERIFY(near(mixed.cards[0].height() - mixed.cards[3].height(), mixed.longEdge - mixed.longEdge * 70 / 99));
}

void DesignGridTest::standsOutOfATinyArea()
{
    // The previews are held at a long edge of 60, so the grid grows past its area, centred on it.
    const QSizeF area(200, 100);
    const DesignGrid grid = DesignGrid::measure(area, {L, L, L, L, L, L}, {}, {});
    QCOMPARE(grid.longEdge, 60.0);
    QCOMPARE(grid.columnWidth, 72.0);
    QVERIFY(grid.cards[0].left() < 0 && grid.cards[2].right() > 200);
    QVERIFY(near(grid.cards[0].left(), 200 - grid.cards[2].right()));
    QVERIFY(grid.cards[0].top() < 0);

    // No designs: no rows, nothing placed; one column at least.
    const DesignGrid empty = DesignGrid::measure(area, {}, {}, {});
    QVERIFY(empty.rows.empty() && empty.cards.empty());
    QCOMPARE(empty.rowFactors, 0.5);
    const DesignGrid single = DesignGrid::measure({400, 400}, {P, P}, {.columns = 0}, {});
    QCOMPARE(single.rows.size(), std::size_t{2});
}

RIRAZOVAR_QT_TEST(DesignGridTest)

}  // namespace rirazovar

#include "design_grid_test.moc"
