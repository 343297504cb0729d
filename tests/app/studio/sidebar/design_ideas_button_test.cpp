#include <QCursor>
#include <QTest>
#include <filesystem>

#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/sidebar/design_ideas_button.h"
#include "tests/app/studio/sidebar/sidebar_fixture.h"
#include "tests/app/studio/studio_test_support.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

using testing::SidebarProject;
using Job = StudioSession::Job;

namespace {

Job workingJob() { return Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")}; }
Job idleJob() { return Job{false, QStringLiteral("Ready"), std::nullopt, std::nullopt}; }

// The pointer moved as a person moves it: the platform tells the widgets under it.
void movePointer(const QPoint& global)
{
    QCursor::setPos(global);
    QTest::qWait(20);
}

}  // namespace

class DesignIdeasButtonTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup()
    {
        movePointer(QPoint(5000, 5000));
        testing::settle();
    }

    void isEnabledByTheJobAndTheLoadError();
    void opensTheDesignIdeasFromAnywhereOnTheCard();
    void looksQuietWhileDisabledAndFollowsThePointer();
    void turnsCoralAtOnceWhenTheJobEndsUnderThePointer();
    void wrapsItsSubtitleOntoTwoLinesAtMost();
    void namesItselfForAssistiveTechnology();
};

void DesignIdeasButtonTest::isEnabledByTheJobAndTheLoadError()
{
    SidebarProject project;
    DesignIdeasButton button(*project.session);
    QVERIFY(button.isEnabled());
    project.session->setJob(workingJob());
    QVERIFY(!button.isEnabled());
    project.session->setJob(idleJob());
    QVERIFY(button.isEnabled());

    // A project whose layout cannot be read keeps the card disabled, job or none, until it reads.
    const auto current = project.project.root() / "output" / "current.json";
    const auto kept = project.project.outside() / "current.json";
    std::filesystem::rename(current, kept);
    project.session->reload();
    QVERIFY(project.session->loadError().has_value());
    QVERIFY(!button.isEnabled());
    project.session->setJob(workingJob());
    project.session->setJob(idleJob());
    QVERIFY(!button.isEnabled());
    std::filesystem::rename(kept, current);
    project.session->reload();
    QVERIFY(!project.session->loadError().has_value());
    QVERIFY(button.isEnabled());
}

void DesignIdeasButtonTest::opensTheDesignIdeasFromAnywhereOnTheCard()
{
    SidebarProject project;
    DesignIdeasButton button(*project.session);
    button.resize(268, button.heightForWidth(268));
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    // The padding's corner, the empty middle between the texts and the chevron, and the title.
    const QPoint places[] = {{3, 3}, {button.width() - 40, button.height() / 2}, {70, 16}};
    for (const QPoint& place : places) {
        project.session->setDesignChoice(nullptr);
        testing::settle();
        QTest::mouseClick(&button, Qt::LeftButton, {}, place);
        QVERIFY2(project.session->designChoice() != nullptr, qPrintable(QStringLiteral("%1,%2").arg(place.x()).arg(place.y())));
    }
    // Disabled, a press does nothing.
    project.session->setDesignChoice(nullptr);
    testing::settle();
    project.session->setJob(workingJob());
    QTest::mouseClick(&button, Qt::LeftButton, {}, places[1]);
    QVERIFY(project.session->designChoice() == nullptr);
    project.session->setJob(idleJob());
}

void DesignIdeasButtonTest::looksQuietWhileDisabledAndFollowsThePointer()
{
    using namespace StudioPalette;
    const struct {
        bool enabled;
        bool hovering;
        double opacity;
        AdaptiveColour outline;
        double width;
        AdaptiveColour chevron;
    } cases[] = {
        {true, false, 1, strongHairline, 1, tertiaryInk},
        {true, true, 1, coral, 1.5, coral},
        {false, false, 0.55, strongHairline, 1, tertiaryInk},
        {false, true, 0.55, strongHairline, 1, coral},
    };
    for (const auto& c : cases) {
        const auto look = DesignIdeasButton::lookFor(c.enabled, c.hovering);
        const QString name = QStringLiteral("enabled %1, hovering %2").arg(c.enabled).arg(c.hovering);
        QVERIFY2(look.opacity == c.opacity, qPrintable(name));
        QVERIFY2(look.outline == c.outline && look.outlineWidth == c.width, qPrintable(name));
        QVERIFY2(look.chevron == c.chevron, qPrintable(name));
    }
    // The chevron at rest is the tertiary ink: a warm grey in the light appearance, a slate blue in the dark.
    QCOMPARE(tertiaryInk.resolved(false), QColor("#7D746A"));
    QCOMPARE(tertiaryInk.resolved(true), QColor("#8592B5"));
}

void DesignIdeasButtonTest::turnsCoralAtOnceWhenTheJobEndsUnderThePointer()
{
    SidebarProject project;
    DesignIdeasButton button(*project.session);
    button.resize(268, button.heightForWidth(268));
    button.move(40, 40);
    button.show();
    QVERIFY(QTest::qWaitForWindowExposed(&button));
    movePointer(QPoint(5000, 5000));
    QVERIFY(!button.isHovering());

    // The pointer comes to rest on the card while an edit runs: the chevron follows it, the outline not.
    project.session->setJob(workingJob());
    movePointer(button.mapToGlobal(button.rect().center()));
    QVERIFY(button.isHovering());
    QCOMPARE(button.look().chevron, StudioPalette::coral);
    QCOMPARE(button.look().outline, StudioPalette::strongHairline);
    testing::saveScreenshot(button, "design-ideas-disabled-hover");

    // The edit ends without a move of the pointer: coral at once.
    project.session->setJob(idleJob());
    QVERIFY(button.isHovering());
    QCOMPARE(button.look().outline, StudioPalette::coral);
    QCOMPARE(button.look().outlineWidth, 1.5);
    const QImage picture = testing::picture(button);
    QVERIFY(testing::near(picture.pixelColor(button.width() / 2, 0), StudioPalette::coral.resolved(), 40));
    testing::saveScreenshot(button, "design-ideas-hover");

    // Whatever the card heard while disabled, enabling asks where the pointer is.
    project.session->setJob(workingJob());
    testing::leave(button);
    QVERIFY(!button.isHovering());
    project.session->setJob(idleJob());
    QVERIFY(button.isHovering());

    // Left while disabled, then enabled: quiet.
    project.session->setJob(workingJob());
    movePointer(QPoint(5000, 5000));
    QVERIFY(!button.isHovering());
    project.session->setJob(idleJob());
    QCOMPARE(button.look().outline, StudioPalette::strongHairline);
}

void DesignIdeasButtonTest::wrapsItsSubtitleOntoTwoLinesAtMost()
{
    SidebarProject project;
    DesignIdeasButton button(*project.session);
    const QString subtitle = "Six designs made from this poster";
    const QStringList wide = button.subtitleLines(600);
    QCOMPARE(wide, QStringList{subtitle});
    const QStringList narrow = button.subtitleLines(200);
    QCOMPARE(narrow.size(), 2);
    QCOMPARE(narrow.join(' '), subtitle);
    // Narrower still: the second line ends the text with an ellipsis; no third line.
    const QStringList cut = button.subtitleLines(130);
    QCOMPARE(cut.size(), 2);
    QVERIFY2(cut.last().endsWith(QChar(0x2026)), qPrintable(cut.join('|')));
    // The card grows with its lines.
    QVERIFY(button.heightForWidth(200) > button.heightForWidth(600));
    QCOMPARE(button.heightForWidth(130), button.heightForWidth(200));
    QVERIFY(button.heightForWidth(600) >= DesignIdeasButton::markSize.height() + 2 * DesignIdeasButton::verticalPadding);

    for (const bool dark : {false, true}) {
        Appearance::shared().setOverride(dark);
        for (const int width : {268, 180}) {
            button.resize(width, button.heightForWidth(width));
            button.show();
            QVERIFY(QTest::qWaitForWindowExposed(&button));
            testing::saveScreenshot(button, QStringLiteral("design-ideas-%1-%2").arg(dark ? "dark" : "light").arg(width));
        }
    }
    Appearance::shared().setOverride(false);
}

void DesignIdeasButtonTest::namesItselfForAssistiveTechnology()
{
    SidebarProject project;
    DesignIdeasButton button(*project.session);
    QCOMPARE(button.accessibleName(), QString("Design ideas"));
    QCOMPARE(button.accessibleDescription(), QString("Six designs made from this poster"));
    QVERIFY(button.toolTip().contains("Six designs made from this poster"));
}

RIRAZOVAR_QT_TEST(DesignIdeasButtonTest)

}  // namespace rirazovar

#include "design_ideas_button_test.moc"
