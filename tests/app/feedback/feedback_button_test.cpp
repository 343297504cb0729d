#include "app/feedback/feedback_button.h"

#include <QElapsedTimer>
#include <QTest>
#include <cmath>

#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/feedback/feedback_center.h"
#include "app/look/appearance.h"
#include "app/look/reduced_motion.h"
#include "tests/app/feedback/feedback_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/studio_test_case.h"

namespace rirazovar {

namespace {

using namespace std::chrono_literals;

QPoint pillCentre(const FeedbackButton& button) { return button.pill().center().toPoint(); }

// The pill is small: its pictures are drawn three times as large, as on a screen of that ratio.
void saveMagnified(QWidget& widget, const QString& name)
{
    const auto file = testing::saveScreenshot(widget, name);
    QImage image(widget.size() * 3, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(3);
    widget.render(&image);
    image.save(QString::fromStdString(file.string()));
}

}  // namespace

class FeedbackButtonTest : public testing::StudioTestCase {
    Q_OBJECT
private slots:
    void init()
    {
        startInEnglishAndLight();
        ReducedMotion::shared().setOverride(false);
    }
    void cleanup()
    {
        testing::releaseWindows();
        installInterfaceLanguage("en");
    }
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(std::nullopt);
        ReducedMotion::shared().setOverride(std::nullopt);
    }
    void namesItselfAndInvites();
    void veilsThePillByState();
    void answersOnlyOnThePill();
    void startsTheCentreAndTheCueWhenShown();
    void hopsAndSpringsBackUnlessMotionIsReduced();
    void picturesThePill();
};

void FeedbackButtonTest::namesItselfAndInvites()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    FeedbackButton button(*center);
    QCOMPARE(button.text(), QString("Feedback"));
    QCOMPARE(button.toolTip(), QString("Tell us what works and what doesn’t"));
    QCOMPARE(button.accessibleName(), QString("Send feedback"));
    // The pill with room for its glow round it.
    QCOMPARE(button.sizeHint().width(), static_cast<int>(button.pill().width()) + 2 * FeedbackButton::glowRoomX);
    QCOMPARE(button.pill().left(), double(FeedbackButton::glowRoomX));
}

void FeedbackButtonTest::veilsThePillByState()
{
    const struct {
        bool pressed;
        double hovering;
        double veil;
    } cases[] = {{false, 0, 0}, {false, 1, 0.06}, {false, 0.5, 0.03}, {true, 0, 0.12}, {true, 1, 0.12}};
    for (const auto& c : cases)
        QCOMPARE(FeedbackButton::veilOpacity(c.pressed, c.hovering), c.veil);

    testing::FeedbackPlace place;
    const auto center = place.center();
    testing::ButtonWindow window(*center);
    FeedbackButton& button = window.button();
    // Hovering fades the veil in; holding the button down shows the pressed veil at once.
    QTest::mouseMove(&button, pillCentre(button));
    QVERIFY(button.isHovering());
    QVERIFY(button.veil() < FeedbackButton::hoverVeil);
    QTRY_COMPARE(button.veil(), FeedbackButton::hoverVeil);
    QTest::mousePress(&button, Qt::LeftButton, {}, pillCentre(button));
    QVERIFY(button.isPressed());
    QCOMPARE(button.veil(), FeedbackButton::pressedVeil);
    // Released outside the pill: nothing opens.
    QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
    QVERIFY(!button.isPressed());
    QVERIFY(!center->showingPopover());
    QTest::mouseMove(&button, QPoint(2, 2));
    QVERIFY(!button.isHovering());
    QTRY_COMPARE(button.veil(), 0.0);
}

void FeedbackButtonTest::answersOnlyOnThePill()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    testing::ButtonWindow window(*center);
    FeedbackButton& button = window.button();
    // The glow's room round the pill takes no clicks.
    QTest::mouseClick(&button, Qt::LeftButton, {}, QPoint(3, button.height() / 2));
    QVERIFY(!center->showingPopover());
    QTest::mouseClick(&button, Qt::LeftButton, {}, pillCentre(button));
    QVERIFY(center->showingPopover());
    QVERIFY(button.popover() != nullptr && button.popover()->isVisible());
    center->close();
}

void FeedbackButtonTest::startsTheCentreAndTheCueWhenShown()
{
    testing::FeedbackPlace place;
    const auto center = place.center();
    FeedbackButton button(*center);
    QVERIFY(!center->started());
    button.show();
    QVERIFY(center->started());
    // The cue comes a moment later; the glow only while it lasts.
    place.time.advance(FeedbackCenter::cueDelay - 1ms);
    QVERIFY(!center->cueing());
    QCOMPARE(button.glowLevel(), 0.0);
    place.time.advance(1ms);
    QVERIFY(center->cueing());
    QTRY_COMPARE(button.glowLevel(), 1.0);
    place.time.advance(FeedbackCenter::cueShown);
    QVERIFY(!center->cueing());
    QTRY_COMPARE(button.glowLevel(), 0.0);
    // Once shown, never again.
    button.hide();
    button.show();
    place.time.advance(10s);
    QVERIFY(!center->cueing());
}

void FeedbackButtonTest::hopsAndSpringsBackUnlessMotionIsReduced()
{
    // The spring back: from the top of the hop, past the rest and back to it.
    QCOMPARE(FeedbackButton::springProgress(0), 0.0);
    QVERIFY(std::abs(FeedbackButton::springProgress(1) - 1) < 0.002);
    double overshoot = 0;
    for (int step = 0; step <= 100; ++step)
        overshoot = std::max(overshoot, FeedbackButton::springProgress(step / 100.0));
    QVERIFY2(overshoot > 1.15 && overshoot < 1.25, qPrintable(QString::number(overshoot)));

    for (const bool reduced : {false, true}) {
        setStudioPref(FeedbackCenter::cueShownKey, "0");
        ReducedMotion::shared().setOverride(reduced);
        testing::FeedbackPlace place;
        const auto center = place.center();
        testing::ButtonWindow window(*center);
        FeedbackButton& button = window.button();
        place.time.advance(FeedbackCenter::cueDelay);
        QVERIFY(center->cueing());
        double highest = 0;
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < FeedbackButton::hopMilliseconds + 80) {
            QTest::qWait(10);
            highest = std::min(highest, button.lift());
        }
        if (reduced)
            QCOMPARE(highest, 0.0);
        else
            QVERIFY2(highest < -2, qPrintable(QString::number(highest)));
        QTRY_COMPARE_WITH_TIMEOUT(button.lift(), 0.0, 2000);
        QTRY_COMPARE(button.glowLevel(), 1.0);
    }
}

void FeedbackButtonTest::picturesThePill()
{
    for (const bool dark : {false, true}) {
        for (const char* language : {"en", "de"}) {
            installInterfaceLanguage(language);
            Appearance::shared().setOverride(dark);
            ReducedMotion::shared().setOverride(true);
            setStudioPref(FeedbackCenter::cueShownKey, "0");
            testing::FeedbackPlace place;
            const auto center = place.center();
            testing::ButtonWindow window(*center, {220, 48});
            FeedbackButton& button = window.button();
            const QString suffix = QStringLiteral("-%1%2").arg(language, dark ? "-dark" : "");
            saveMagnified(window, "feedback-button-rest" + suffix);
            QTest::mouseMove(&button, pillCentre(button));
            QTRY_COMPARE(button.veil(), FeedbackButton::hoverVeil);
            saveMagnified(window, "feedback-button-hovered" + suffix);
            QTest::mousePress(&button, Qt::LeftButton, {}, pillCentre(button));
            saveMagnified(window, "feedback-button-pressed" + suffix);
            QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(2, 2));
            QTest::mouseMove(&button, QPoint(2, 2));
            QTRY_COMPARE(button.veil(), 0.0);
            place.time.advance(FeedbackCenter::cueDelay);
            QTRY_COMPARE(button.glowLevel(), 1.0);
            saveMagnified(window, "feedback-button-cueing" + suffix);
        }
    }
}

RIRAZOVAR_QT_TEST(FeedbackButtonTest)

}  // namespace rirazovar

#include "feedback_button_test.moc"
