#include "app/studio/drawer/lazy_grid.h"

#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <set>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// A grid of numbered labels that counts how many it made.
struct Counted {
    int made = 0;
    LazyGrid::CellMaker maker()
    {
        return [this](std::size_t index, QWidget* grid) -> QWidget* {
            ++made;
            auto* label = new QLabel(QString::number(index), grid);
            label->setObjectName(QString::number(index));
            return label;
        };
    }
};

std::set<std::size_t> madeCells(const LazyGrid& grid)
{
    std::set<std::size_t> made;
    for (std::size_t index = 0; index < grid.cellCount(); ++index)
        if (grid.cell(index) != nullptr)
            made.insert(index);
    return made;
}

}  // namespace

class LazyGridTest : public QObject {
    Q_OBJECT
private slots:
    void laysOutSquareCellsInItsColumns()
    {
        const struct {
            LazyGrid::Columns columns;
            int width;
            int count;
            double side;
            int height;
        } cases[] = {
            {{3, 10}, 308, 9, (308 - 12) / 3.0, 308},    // three rows of three
            {{3, 10}, 308, 10, (308 - 12) / 3.0, 413},   // a fourth row for the tenth, its last pixel whole
            {{3, 10}, 20, 3, 10, 10},                    // never below the minimum
            {{0, 56}, 308, 24, (308 - 24) / 5.0, 308},   // five columns of at least 56
            {{0, 56}, 118, 3, (118 - 6) / 2.0, 118},     // two just fit
            {{0, 56}, 117, 3, 117, 363},                 // a point less: one
            {{0, 56}, 40, 3, 56, 180},                   // one, at its minimum
            {{0, 56}, 308, 0, (308 - 24) / 5.0, 0},      // nothing: no height
        };
        for (const auto& c : cases) {
            LazyGrid grid(c.columns, 6);
            grid.setCells(static_cast<std::size_t>(c.count), nullptr);
            const QString name = QStringLiteral("%1 cells at %2").arg(c.count).arg(c.width);
            QVERIFY2(qFuzzyCompare(grid.cellSide(c.width), c.side), qPrintable(name));
            QVERIFY2(grid.heightForWidth(c.width) == c.height,
                     qPrintable(QStringLiteral("%1: %2").arg(name).arg(grid.heightForWidth(c.width))));
        }
    }

    void makesOnlyTheRowsInView()
    {
        QScrollArea area;
        area.setWidgetResizable(true);
        area.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        auto* content = new QWidget;
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        auto* grid = new LazyGrid({4, 10}, 6, content);
        column->addWidget(grid);
        column->addStretch(1);
        area.setWidget(content);
        Counted counted;
        grid->setCells(40, counted.maker());
        QCOMPARE(counted.made, 0);  // nothing before it shows
        area.resize(200 + area.verticalScrollBar()->sizeHint().width() + 2 * area.frameWidth(), 200 + 2 * area.frameWidth());
        area.show();
        QCoreApplication::processEvents();

        // Cells of 200 − 18 = 182 / 4 = 45.5 points, rows every 51.5: four rows reach into 200 points.
        const double pitch = grid->cellSide(grid->width()) + 6;
        const auto rowsInView = static_cast<std::size_t>(std::floor(199 / pitch)) + 1;
        QCOMPARE(madeCells(*grid).size(), rowsInView * 4);
        QCOMPARE(*madeCells(*grid).begin(), std::size_t{0});
        QVERIFY(grid->cell(5)->geometry() == QRectF(pitch, pitch, pitch - 6, pitch - 6).toRect());

        // Scrolled to the end: the last rows are made, the first ones gone.
        area.verticalScrollBar()->setValue(area.verticalScrollBar()->maximum());
        QCoreApplication::processEvents();
        const auto made = madeCells(*grid);
        QVERIFY(made.contains(39));
        QVERIFY(!made.contains(0));
        QVERIFY(made.size() <= (rowsInView + 1) * 4);
        // Back at the top, the first cells are made again.
        const int before = counted.made;
        area.verticalScrollBar()->setValue(0);
        QCoreApplication::processEvents();
        QVERIFY(grid->cell(0) != nullptr);
        QVERIFY(counted.made > before);

        // New cells replace the old ones.
        grid->setCells(2, counted.maker());
        QCoreApplication::processEvents();
        QCOMPARE(madeCells(*grid), (std::set<std::size_t>{0, 1}));
        QCOMPARE(grid->findChildren<QLabel*>().size(), qsizetype{2});
    }

    void makesEveryRowOutsideAScrollArea()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        auto* grid = new LazyGrid({0, 56}, 6, &window);
        column->addWidget(grid);
        Counted counted;
        grid->setCells(24, counted.maker());
        window.resize(340, 600);
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(madeCells(*grid).size(), std::size_t{24});
        // Hidden, it keeps what it made; nothing is made again when it shows anew.
        window.hide();
        window.show();
        QCoreApplication::processEvents();
        QCOMPARE(counted.made, 24);
    }
};

RIRAZOVAR_QT_TEST(LazyGridTest)

}  // namespace rirazovar

#include "lazy_grid_test.moc"
