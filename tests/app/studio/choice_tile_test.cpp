#include "app/studio/choice_tile.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "app/look/appearance.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using testing::enter;
using testing::leave;
using testing::near;
using testing::picture;

class ChoiceTileTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void looksChosenOrNot();
    void drawsTheCardAndBorderWithTheCallersRadius();
    void hasNoLookForHoverPressOrDisabled();
    void followsItsContentsSize();
};

void ChoiceTileTest::looksChosenOrNot()
{
    using namespace StudioPalette;
    for (const bool chosen : {false, true}) {
        for (const double radius : {6.0, 12.0}) {
            const auto look = ChoiceTile::lookFor(chosen, radius);
            QVERIFY(look.fill == card);
            QVERIFY(look.content == (chosen ? coral : primaryLabel));
            QVERIFY(look.border == (chosen ? coral : hairline));
            QCOMPARE(look.borderWidth, chosen ? 1.5 : 1.0);
            QCOMPARE(look.cornerRadius, radius);
        }
    }
    QPushButton button("50 × 70 cm");
    ChoiceTile& tile = ChoiceTile::apply(button, true, 6);
    QCOMPARE(button.palette().color(QPalette::ButtonText), coral.resolved(false));
    QCOMPARE(&ChoiceTile::apply(button, false, 10), &tile);
    QVERIFY(!tile.isChosen());
    QCOMPARE(tile.cornerRadius(), 10.0);
    QCOMPARE(button.palette().color(QPalette::ButtonText), primaryLabel.resolved(false));
}

void ChoiceTileTest::drawsTheCardAndBorderWithTheCallersRadius()
{
    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        QPushButton button("50 × 70 cm");
        ChoiceTile& tile = ChoiceTile::apply(button, false, 6);
        button.resize(120, 44);
        button.show();
        QVERIFY(QTest::qWaitForWindowExposed(&button));
        const QColor behind = button.palette().color(QPalette::Window);
        const QColor card = StudioPalette::card.resolved(dark);

        const QImage unchosen = picture(button);
        // The corner lies outside the rounded card; the middle of the left edge is the hairline over it.
        QVERIFY(near(unchosen.pixelColor(0, 0), behind, 8));
        QVERIFY(near(unchosen.pixelColor(4, 22), card));
        QVERIFY(!near(unchosen.pixelColor(0, 22), card, 1));
        // With radius 6 the pixel one in from the corner lies outside the rounded card.
        QVERIFY(!near(unchosen.pixelColor(1, 1), card, 6));

        tile.setChosen(true);
        QCOMPARE(button.size(), QSize(120, 44));
        const QImage chosen = picture(button);
        QVERIFY(near(chosen.pixelColor(0, 22), StudioPalette::coral.resolved(dark), 12));
        QVERIFY(near(chosen.pixelColor(4, 22), card));
        // Choosing changes only the border and the label: the card between them is the same.
        for (int y = 3; y < 41; ++y) {
            for (const int x : {3, 5, 114, 116})
                QCOMPARE(chosen.pixel(x, y), unchosen.pixel(x, y));
        }
        // The label is coral when chosen.
        bool coralInk = false;
        for (int x = 20; x < 100 && !coralInk; ++x) {
            for (int y = 10; y < 34 && !coralInk; ++y)
                coralInk = near(chosen.pixelColor(x, y), StudioPalette::coral.resolved(dark), 10);
        }
        QVERIFY(coralInk);
    }
}

void ChoiceTileTest::hasNoLookForHoverPressOrDisabled()
{
    QPushButton button("A2");
    ChoiceTile::apply(button, true, 10);
    button.resize(80, 60);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    leave(button);
    const QImage rest = picture(button);
    enter(button);
    QCOMPARE(picture(button), rest);
    button.setDown(true);
    QCOMPARE(picture(button), rest);
    button.setDown(false);
    button.setEnabled(false);
    QCOMPARE(picture(button), rest);
}

void ChoiceTileTest::followsItsContentsSize()
{
    ContentButton button;
    auto* stack = new QVBoxLayout(&button);
    stack->setContentsMargins(14, 10, 14, 10);
    auto* title = new QLabel("A2", &button);
    auto* detail = new QLabel("42 × 59.4 cm", &button);
    stack->addWidget(title);
    stack->addWidget(detail);
    ChoiceTile& tile = ChoiceTile::apply(button, false, 10);
    const QSize size = button.sizeHint();
    QCOMPARE(size, stack->totalSizeHint());
    tile.setChosen(true);
    QCOMPARE(button.sizeHint(), size);
    QCOMPARE(detail->palette().color(QPalette::WindowText), StudioPalette::coral.resolved(false));
}

RIRAZOVAR_QT_TEST(ChoiceTileTest)

}  // namespace rirazovar

#include "choice_tile_test.moc"
