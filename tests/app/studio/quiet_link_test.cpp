#include "app/studio/quiet_link.h"

#include <QTest>

#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class QuietLinkTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void cleanupTestCase() { Appearance::shared().setOverride(false); }
    void looksByAccentAndHover();
    void underlinesOnlyUnderThePointer();
    void aClickOnTheLabelOrItsPaddingRunsTheAction();
};

void QuietLinkTest::looksByAccentAndHover()
{
    using namespace StudioPalette;
    const struct {
        bool accent, hovering;
        AdaptiveColour colour;
    } cases[] = {
        {true, false, coralInk}, {true, true, coralInk}, {false, false, secondaryInk}, {false, true, secondaryInk},
    };
    for (const auto& c : cases) {
        const auto look = QuietLink::lookFor(c.accent, c.hovering);
        QVERIFY(look.colour == c.colour);
        QCOMPARE(look.underlined, c.hovering);
    }
    QCOMPARE(StudioPalette::coralInk.resolved(false).rgb() & 0xFFFFFF, 0x8E3A2Eu);
    QCOMPARE(StudioPalette::secondaryInk.resolved(true).rgb() & 0xFFFFFF, 0xC9D5F0u);

    QuietLink link("Compare packages", false, {});
    QCOMPARE(link.font(), PlatformText::callout());
    QCOMPARE(link.sizeHint().height(), link.fontMetrics().height() + 12);
    QCOMPARE(link.text(), QString("Compare packages"));
}

void QuietLinkTest::underlinesOnlyUnderThePointer()
{
    for (const bool accent : {true, false}) {
        QuietLink link("Terms of sale", accent, {});
        link.show();
        QVERIFY(QTest::qWaitForWindowExposed(&link));
        testing::leave(link);
        QVERIFY(!link.isHovering());
        const QImage rest = testing::picture(link);
        testing::enter(link);
        QVERIFY(link.isHovering());
        QVERIFY(link.look().underlined);
        const QImage hovered = testing::picture(link);
        QVERIFY(hovered != rest);
        // The underline is in the text's own colour, below the text.
        const QColor ink = (accent ? StudioPalette::coralInk : StudioPalette::secondaryInk).resolved(false);
        int underline = 0;
        for (int y = link.height() / 2; y < link.height() - QuietLink::verticalPadding + 2; ++y) {
            int inked = 0;
            for (int x = 1; x < link.width() - 1; ++x)
                inked += testing::near(hovered.pixelColor(x, y), ink, 40) ? 1 : 0;
            underline = std::max(underline, inked);
        }
        QVERIFY2(underline > (link.width() - 2) * 3 / 4, qPrintable(QString::number(underline)));
        testing::leave(link);
        QVERIFY(!link.isHovering());
        QCOMPARE(testing::picture(link), rest);
    }
}

void QuietLinkTest::aClickOnTheLabelOrItsPaddingRunsTheAction()
{
    int runs = 0;
    QuietLink link("Change size", true, [&runs] { ++runs; });
    link.show();
    QVERIFY(QTest::qWaitForWindowExposed(&link));
    QTest::mouseClick(&link, Qt::LeftButton, {}, link.rect().center());
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(link.width() / 2, 1));
    QTest::mouseClick(&link, Qt::LeftButton, {}, QPoint(link.width() / 2, link.height() - 2));
    QCOMPARE(runs, 3);
}

RIRAZOVAR_QT_TEST(QuietLinkTest)

}  // namespace rirazovar

#include "quiet_link_test.moc"
