#include "app/look/disabled_reason.h"

#include <QElapsedTimer>
#include <QTest>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

class DisabledReasonTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void pressingSwitchesTheWeightAtOnceAndEasesTheColour();
    void wrapsToTheTrailingEdge();
};

void DisabledReasonTest::pressingSwitchesTheWeightAtOnceAndEasesTheColour()
{
    DisabledReason reason("Choose a size first.");
    reason.show();
    const QColor secondary = StudioPalette::secondaryInk.resolved(false);
    const QColor coral = StudioPalette::coral.resolved(false);
    QCOMPARE(reason.colour(), secondary);
    QCOMPARE(reason.palette().color(QPalette::WindowText), secondary);
    QCOMPARE(reason.font().weight(), QFont::Normal);

    for (const bool pressed : {true, false}) {
        QElapsedTimer clock;
        clock.start();
        reason.setPressed(pressed);
        QCOMPARE(reason.isPressed(), pressed);
        QCOMPARE(reason.font().weight(), pressed ? QFont::DemiBold : QFont::Normal);
        // Between the two colours for a while, then at the other one within about 0.15 s.
        QTest::qWait(40);
        QVERIFY2(reason.emphasis() > 0 && reason.emphasis() < 1, qPrintable(QString::number(reason.emphasis())));
        QTRY_COMPARE(reason.emphasis(), pressed ? 1.0 : 0.0);
        QVERIFY(clock.elapsed() >= DisabledReason::easeMilliseconds - 10);
        QCOMPARE(reason.palette().color(QPalette::WindowText), pressed ? coral : secondary);
    }

    // The colours follow the appearance.
    Appearance::shared().setOverride(true);
    QCOMPARE(reason.palette().color(QPalette::WindowText), StudioPalette::secondaryInk.resolved(true));
}

void DisabledReasonTest::wrapsToTheTrailingEdge()
{
    DisabledReason reason("Pause the print worker to edit the mosaic, or wait until it is done.");
    QVERIFY(reason.wordWrap());
    QVERIFY(reason.alignment() & Qt::AlignRight);
    QVERIFY(reason.heightForWidth(120) > reason.heightForWidth(800));
}

RIRAZOVAR_QT_TEST(DisabledReasonTest)

}  // namespace rirazovar

#include "disabled_reason_test.moc"
