#include "app/maker/maker_flow.h"

#include <QTest>
#include <QWidget>
#include <vector>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// A widget of a fixed preferred size.
class Block : public QWidget {
public:
    Block(QSize size, QWidget* parent) : QWidget(parent), size_(size) {}
    [[nodiscard]] QSize sizeHint() const override { return size_; }

private:
    QSize size_;
};

QString describe(const std::vector<QRect>& frames)
{
    QStringList parts;
    for (const QRect& frame : frames)
        parts << QStringLiteral("(%1,%2 %3x%4)").arg(frame.x()).arg(frame.y()).arg(frame.width()).arg(frame.height());
    return parts.join(' ');
}

}  // namespace

class MakerFlowTest : public QObject {
    Q_OBJECT
private slots:
    void linesBreakBeforeTheItemThatWouldPassTheEdge();
    void aWidgetLaysItsItemsOutAsArranged();
};

void MakerFlowTest::linesBreakBeforeTheItemThatWouldPassTheEdge()
{
    const QSize w100(100, 20);
    const struct {
        const char* name;
        std::vector<QSize> sizes;
        std::optional<int> width;
        std::vector<QRect> frames;
        QSize size;
    } cases[] = {
        {"five of 100 in 320: three, then two", {w100, w100, w100, w100, w100}, 320,
         {{0, 0, 100, 20}, {106, 0, 100, 20}, {212, 0, 100, 20}, {0, 26, 100, 20}, {106, 26, 100, 20}}, {320, 46}},
        {"lines as high as their highest item", {{100, 20}, {100, 30}, {100, 10}, {50, 12}}, 320,
         {{0, 0, 100, 20}, {106, 0, 100, 30}, {212, 0, 100, 10}, {0, 36, 50, 12}}, {320, 48}},
        {"a wider item overflows its own line, the next goes below", {{400, 20}, w100}, 320,
         {{0, 0, 400, 20}, {0, 26, 100, 20}}, {320, 46}},
        {"a wide item after another starts a line", {w100, {400, 20}, w100}, 320,
         {{0, 0, 100, 20}, {0, 26, 400, 20}, {0, 52, 100, 20}}, {320, 72}},
        {"an item that ends exactly at the edge stays", {w100, w100, {108, 20}}, 320,
         {{0, 0, 100, 20}, {106, 0, 100, 20}, {212, 0, 108, 20}}, {320, 20}},
        {"one pixel more wraps", {w100, w100, {109, 20}}, 320,
         {{0, 0, 100, 20}, {106, 0, 100, 20}, {0, 26, 109, 20}}, {320, 46}},
        {"without a width: one line, as wide as its items", {w100, w100, {50, 30}}, std::nullopt,
         {{0, 0, 100, 20}, {106, 0, 100, 20}, {212, 0, 50, 30}}, {262, 30}},
        {"a width takes the whole width", {{40, 20}}, 320, {{0, 0, 40, 20}}, {320, 20}},
        {"no items", {}, 320, {}, {320, 0}},
        {"no items, no width", {}, std::nullopt, {}, {0, 0}},
        {"no room at all: every item a line of its own", {w100, w100}, 0, {{0, 0, 100, 20}, {0, 26, 100, 20}}, {0, 46}},
    };
    for (const auto& c : cases) {
        const auto arrangement = MakerFlow::arrange(c.sizes, c.width, 6);
        QVERIFY2(arrangement.frames == c.frames, qPrintable(QString(c.name) + ": " + describe(arrangement.frames)));
        QVERIFY2(arrangement.size == c.size, qPrintable(QStringLiteral("%1: %2x%3")
                                                            .arg(c.name)
                                                            .arg(arrangement.size.width())
                                                            .arg(arrangement.size.height())));
    }
}

void MakerFlowTest::aWidgetLaysItsItemsOutAsArranged()
{
    QWidget holder;
    auto* flow = new MakerFlow(6, &holder);
    std::vector<Block*> blocks;
    for (int index = 0; index < 5; ++index) {
        blocks.push_back(new Block({100, 20}, &holder));
        flow->addWidget(blocks.back());
    }
    auto* hidden = new Block({100, 20}, &holder);
    flow->addWidget(hidden);
    hidden->hide();

    QCOMPARE(flow->count(), 6);
    QVERIFY(flow->hasHeightForWidth());
    QCOMPARE(flow->heightForWidth(320), 46);
    QCOMPARE(flow->heightForWidth(1000), 20);
    QCOMPARE(flow->sizeHint(), QSize(524, 20));  // one line; the hidden block takes no room
    QCOMPARE(flow->minimumSize(), QSize(100, 124));  // as wide as the widest block, one a line

    flow->setGeometry(QRect(10, 30, 320, 46));
    const std::vector<QPoint> corners{{10, 30}, {116, 30}, {222, 30}, {10, 56}, {116, 56}};
    for (std::size_t index = 0; index < corners.size(); ++index) {
        QCOMPARE(blocks[index]->geometry().topLeft(), corners[index]);
        QCOMPARE(blocks[index]->size(), QSize(100, 20));
    }
    // Narrower than an item: each on its own line, overflowing.
    flow->setGeometry(QRect(0, 0, 60, 200));
    QCOMPARE(blocks[1]->geometry(), QRect(0, 26, 100, 20));

    delete flow->takeAt(0);
    QCOMPARE(flow->count(), 5);
    QCOMPARE(flow->itemAt(5), nullptr);
}

RIRAZOVAR_QT_TEST(MakerFlowTest)

}  // namespace rirazovar

#include "maker_flow_test.moc"
