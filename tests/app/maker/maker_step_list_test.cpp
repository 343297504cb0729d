#include <QAccessible>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "app/look/appearance.h"
#include "app/look/disabled_reason.h"
#include "app/look/reduced_motion.h"
#include "app/look/studio_buttons.h"
#include "app/maker/maker_bar.h"
#include "app/maker/maker_hairline.h"
#include "app/maker/maker_heading.h"
#include "app/maker/maker_step_list.h"
#include "app/maker/maker_view.h"
#include "app/look/studio_label.h"
#include "tests/app/maker/step_rows.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::rowsOf;

class MakerStepListTest : public QObject {
    Q_OBJECT
private slots:
    void init() { Appearance::shared().setOverride(false); }
    void thePaneTakesWhatThePageColumnLeaves();
    void rowsShowWhereTheWalkStands();
    void onlyReachableRowsTakeClicksAndHover();
    void theHeadingNamesTheStepAndAsksItsQuestion();
    void theBarShowsTheReasonOnceAndAnnouncesIt();
    void theBarsKeysGoBackAndOn();
    void theProgressLineSweepsOnlyWhileShown();
};

void MakerStepListTest::thePaneTakesWhatThePageColumnLeaves()
{
    struct Case {
        double reader;
        double pane;
    };
    // 960 wide: 960 − 196 − 1 = 763, so 343 beside a page column of 420.
    for (const Case c : {Case{983, 563}, Case{1400, 957.6}, Case{763, 343}, Case{420, 0}, Case{419, 0}, Case{0, 0},
                         Case{-10, 0}}) {
        const double pane = MakerView::paneWidth(c.reader);
        QVERIFY2(std::abs(pane - c.pane) < 1e-9, qPrintable(QStringLiteral("W %1 gave %2").arg(c.reader).arg(pane)));
        if (pane > 0)
            QVERIFY(c.reader - pane >= MakerView::pageColumn - 1e-9);
    }
}

void MakerStepListTest::rowsShowWhereTheWalkStands()
{
    struct Case {
        MakerStep current;
        MakerStep reached;
        const char* rows;
        const char* values;  // first letter of current / done / ahead
    };
    for (const Case c : {
             // On the occasion page with caption reached: every other row can be clicked; caption is ahead.
             Case{MakerStep::occasion, MakerStep::caption, "DCDDDDR", "dcdddda"},
             Case{MakerStep::caption, MakerStep::caption, "DDDDDDC", "ddddddc"},
             // The subject chooser before any maker: only photos, highlighted.
             Case{MakerStep::photos, MakerStep::photos, "C------", "caaaaaa"},
             Case{MakerStep::name, MakerStep::name, "DDC----", "ddcaaaa"},
             Case{MakerStep::photos, MakerStep::name, "CDR----", "cdaaaaa"},
         }) {
        MakerStepList list(c.current, c.reached, {});
        const QString label = QStringLiteral("%1 / %2").arg(c.current.rawValue()).arg(c.reached.rawValue());
        QCOMPARE(rowsOf(list), QString::fromLatin1(c.rows));
        QString values;
        for (const MakerStep step : MakerStep::all()) {
            values += list.row(step).accessibleDescription().at(0);
            QCOMPARE(list.row(step).isEnabled(), list.row(step).state().reachable);
        }
        QVERIFY2(values == QString::fromLatin1(c.values), qPrintable(label + ": " + values));
    }
    MakerStepList list(MakerStep::occasion, MakerStep::caption, {});
    QCOMPARE(list.accessibleName(), QStringLiteral("Steps"));
    QCOMPARE(list.row(MakerStep::size).accessibleName(), QStringLiteral("Size"));
    QCOMPARE(list.width(), 196);
}

void MakerStepListTest::onlyReachableRowsTakeClicksAndHover()
{
    std::vector<MakerStep> selected;
    MakerStepList list(MakerStep::name, MakerStep::size, [&](MakerStep step) { selected.push_back(step); });
    list.resize(196, 420);
    list.show();
    QVERIFY(QTest::qWaitForWindowExposed(&list));
    for (const MakerStep step : MakerStep::all())
        QTest::mouseClick(&list.row(step), Qt::LeftButton);
    QCOMPARE(selected, (std::vector<MakerStep>{MakerStep::photos, MakerStep::occasion, MakerStep::size}));

    // Hovering a reachable row marks and underlines it; one not reached does neither.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QCoreApplication::sendEvent(&list.row(MakerStep::size), &enter);
    QCOMPARE(list.hovered(), std::optional<MakerStep>(MakerStep::size));
    QVERIFY(list.row(MakerStep::size).isUnderlined());
    QCoreApplication::sendEvent(&list.row(MakerStep::look), &enter);
    QCOMPARE(list.hovered(), std::optional<MakerStep>(MakerStep::size));
    QVERIFY(!list.row(MakerStep::look).isUnderlined());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&list.row(MakerStep::size), &leave);
    QCOMPARE(list.hovered(), std::nullopt);
    testing::saveScreenshot(list, QStringLiteral("maker-step-list"));
}

void MakerStepListTest::theHeadingNamesTheStepAndAsksItsQuestion()
{
    MakerHeading heading(MakerStep::size);
    QCOMPARE(heading.title().plainText(), QStringLiteral("SIZE"));
    QCOMPARE(heading.question().plainText(), QStringLiteral("How big?"));
    QVERIFY(heading.question().isHeading());
    heading.setStep(MakerStep::caption);
    QCOMPARE(heading.title().plainText(), QStringLiteral("CAPTION"));
    QCOMPARE(heading.question().plainText(), QStringLiteral("What goes under the photos?"));
}

void MakerStepListTest::theBarShowsTheReasonOnceAndAnnouncesIt()
{
    int backs = 0;
    int nexts = 0;
    MakerBar bar(MakerStep::name, std::nullopt, [&] { ++backs; }, [&] { ++nexts; });
    QStringList heard;
    bar.announce = [&](const QString& text) { heard.append(text); };
    bar.resize(760, 60);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    QCOMPARE(bar.nextButton().text(), QStringLiteral("Next: the size"));
    QCOMPARE(bar.backButton().text(), QStringLiteral("Back"));
    QCOMPARE(bar.backButton().toolTip(), QStringLiteral("Back (Esc)"));
    QVERIFY(!bar.reasonLabel().isVisible());

    bar.setReason(QStringLiteral("Type their name first."));
    bar.setReason(QStringLiteral("Type their name first."));
    QVERIFY(bar.reasonLabel().isVisible());
    QVERIFY(bar.reasonLabel().isPressed());
    QCOMPARE(bar.reasonLabel().text(), QStringLiteral("Type their name first."));
    QCOMPARE(bar.reasonLabel().textFormat(), Qt::PlainText);
    QCOMPARE(heard, QStringList{QStringLiteral("Type their name first.")});
    QTest::qWait(MakerBar::fadeMilliseconds + 50);
    testing::saveScreenshot(bar, QStringLiteral("maker-bar-reason"));

    // Cleared: it fades out and goes; shown again, it is announced again.
    bar.setReason(std::nullopt);
    QVERIFY(!bar.showsReason());
    QTRY_VERIFY(!bar.reasonLabel().isVisible());
    bar.setReason(QStringLiteral("Type the number first."));
    QCOMPARE(heard.size(), 2);
    QVERIFY(bar.nextButton().isEnabled());
    bar.setStep(MakerStep::caption);
    QCOMPARE(bar.nextButton().text(), QStringLiteral("Next: fine-tune"));
    QTest::mouseClick(&bar.nextButton(), Qt::LeftButton);
    QTest::mouseClick(&bar.backButton(), Qt::LeftButton);
    QCOMPARE(nexts, 1);
    QCOMPARE(backs, 1);
}

void MakerStepListTest::theBarsKeysGoBackAndOn()
{
    int backs = 0;
    int nexts = 0;
    QWidget window;
    auto* bar = new MakerBar(MakerStep::caption, std::nullopt, [&] { ++backs; }, [&] { ++nexts; }, &window);
    bar->resize(760, 60);
    window.resize(760, 60);
    window.show();
    window.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&window));
    QTest::keyClick(&window, Qt::Key_Return);
    QCOMPARE(nexts, 1);
    QTest::keyClick(&window, Qt::Key_Enter);
    QCOMPARE(nexts, 2);
    QTest::keyClick(&window, Qt::Key_Enter, Qt::KeypadModifier);
    QCOMPARE(nexts, 3);
    QTest::keyClick(&window, Qt::Key_Escape);
    QTest::keyClick(&window, Qt::Key_BracketLeft, Qt::ControlModifier);
    QCOMPARE(backs, 2);
    QCOMPARE(nexts, 3);
}

void MakerStepListTest::theProgressLineSweepsOnlyWhileShown()
{
    MakerHairline line;
    line.resize(200, MakerHairline::height);
    QCOMPARE(line.phase(), -1.0);
    QVERIFY(!line.isSweeping());
    line.show();
    QVERIFY(QTest::qWaitForWindowExposed(&line));
    QVERIFY(line.isSweeping());
    QCOMPARE(line.bar().width(), 90.0);
    QTRY_VERIFY(line.phase() > -0.9);
    line.hide();
    QVERIFY(!line.isSweeping());

    // With less motion asked for, the bar stands still in the middle, also while shown.
    ReducedMotion::shared().setOverride(true);
    line.show();
    QVERIFY(!line.isSweeping());
    QCOMPARE(line.bar(), QRectF(55, 0, 90, 2));
    ReducedMotion::shared().setOverride(false);
    QVERIFY(line.isSweeping());
    ReducedMotion::shared().setOverride(std::nullopt);
}

RIRAZOVAR_QT_TEST(MakerStepListTest)

}  // namespace rirazovar

#include "maker_step_list_test.moc"
