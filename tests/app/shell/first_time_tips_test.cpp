#include "app/shell/first_time_tips.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/design/collection_controls.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/shell/studio_root_view.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/studio_views.h"
#include "tests/app/shell/root_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"

namespace rirazovar {

namespace {

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

QStringList labelTexts(const QWidget& widget)
{
    QStringList texts;
    for (const QLabel* label : widget.findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

}  // namespace

class FirstTimeTipsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void theBarNamesThreeTipsAndGotItDismisses();
    void theStudioWindowShowsTheBarUntilGotIt();
};

void FirstTimeTipsTest::initTestCase()
{
    registerAppFonts();
    installStudioPalette();
}

void FirstTimeTipsTest::cleanup()
{
    StudioViews::shared().tips = nullptr;
    installInterfaceLanguage("en");
    Appearance::shared().setOverride(false);
}

void FirstTimeTipsTest::theBarNamesThreeTipsAndGotItDismisses()
{
    const struct {
        const char* language;
        QStringList tips;
        const char* gotIt;
    } cases[] = {
        {"en", {"Click a photo to replace it", "Drop friends' photos anywhere", "Undo brings anything back"}, "Got it"},
        {"de",
         {"Klicke auf ein Foto, um es zu ersetzen", "Zieh Fotos von Freunden irgendwohin", "Rückgängig holt alles zurück"},
         "Verstanden"},
    };
    for (const auto& c : cases) {
        installInterfaceLanguage(c.language);
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            int dismissed = 0;
            FirstTimeTips tips([&dismissed] { ++dismissed; });
            tips.resize(900, tips.sizeHint().height());
            tips.show();
            QVERIFY(QTest::qWaitForWindowExposed(&tips));
            QCOMPARE(labelTexts(tips), c.tips);
            QCOMPARE(tips.gotItButton().text(), QString(c.gotIt));
            QVERIFY(tips.gotItButton().isEnabled());
            // Tinted in the deeper accent, at the trailing edge.
            auto* tinted = qobject_cast<TintedButton*>(&tips.gotItButton());
            QVERIFY(tinted);
            QCOMPARE(tinted->tint(), StudioPalette::coralInk);
            QCOMPARE(tips.gotItButton().geometry().right(), tips.width() - 1 - 16);
            // The tips in order, left to right.
            const auto labels = tips.findChildren<QLabel*>();
            for (qsizetype i = 1; i < labels.size(); ++i)
                QVERIFY(labels[i]->mapTo(&tips, QPoint()).x() > labels[i - 1]->mapTo(&tips, QPoint()).x());
            settle();
            testing::saveScreenshot(tips, QStringLiteral("first-time-tips-%1-%2").arg(c.language, dark ? "dark" : "light"));

            QTest::mouseClick(&tips.gotItButton(), Qt::LeftButton);
            QCOMPARE(dismissed, 1);
        }
    }
}

void FirstTimeTipsTest::theStudioWindowShowsTheBarUntilGotIt()
{
    // The application's table, as the shell fills it at launch.
    fillTipsView(StudioViews::shared());
    testing::RootFixture fixture;
    {
        StudioRootView root(*fixture.model, *fixture.access);
        root.resize(1180, 760);
        root.show();
        QVERIFY(QTest::qWaitForWindowExposed(&root));
        fixture.model->openRecent(fixture.project);
        settle();
        auto* content = qobject_cast<SessionContent*>(root.contentView());
        QVERIFY(content);
        NativeStudioView& studio = content->studioView();
        QVERIFY(studio.tips());
        auto* tips = studio.findChild<FirstTimeTips*>();
        QVERIFY(tips);
        QTRY_VERIFY(tips->isVisible());
        settle();
        testing::saveScreenshot(root, "first-time-tips-studio");

        tips->gotItButton().click();
        QVERIFY(!studio.tips());
        QCOMPARE(studioPref(QStringLiteral("studio.tipsSeen")), std::optional<QString>("1"));
        settle();
        const auto shown = studio.findChildren<FirstTimeTips*>();
        QVERIFY(std::none_of(shown.begin(), shown.end(), [](const FirstTimeTips* bar) { return bar->isVisible(); }));
    }
    testing::RootFixture::release();
}

RIRAZOVAR_QT_TEST(FirstTimeTipsTest)

}  // namespace rirazovar

#include "first_time_tips_test.moc"
