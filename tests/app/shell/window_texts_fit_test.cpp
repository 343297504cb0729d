// Every screen of the application's window at its smallest size (960 × 640), in each of its seven
// languages, as the application puts the window together: no text is cut, that is, drawn wider or
// taller than the room it is given without wrapping or an ellipsis. The screens of the first run (the
// access screen, the choice of subject, each step of the maker) and of an open project (the studio with
// its print prepared or not on each tab, the storefront, the order form, the completion screen).
#include <QMainWindow>
#include <QMenuBar>
#include <QTest>

#include "app/access/photos_access.h"
#include "app/base/interface_language.h"
#include "app/look/appearance.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/maker/maker_model.h"
#include "app/session/studio_session.h"
#include "app/shell/app_delegate.h"
#include "app/shell/menu_commands.h"
#include "app/shell/plenmoor_app.h"
#include "app/shell/studio_model.h"
#include "app/shell/studio_root_view.h"
#include "app/storefront/storefront_sheet.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/sidebar/printing_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/studio_views.h"
#include "engine/print/packages.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/shell/root_fixture.h"
#include "tests/app/storefront/storefront_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/text_fit.h"

namespace rirazovar {

using namespace Qt::StringLiterals;

namespace {

using Step = StudioModel::FirstRunStep;

void settleWindows()
{
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The window as the application makes it, at its least size: the root view and the menu bar.
struct SmallestWindow {
    explicit SmallestWindow(testing::RootFixture& fixture) : window(std::make_unique<QMainWindow>())
    {
        window->setCentralWidget(new StudioRootView(*fixture.model, *fixture.access, window.get()));
        menus = std::make_unique<MenuCommands>(*fixture.model, *window->menuBar());
        window->setMinimumSize(PlenmoorApp::minimumWindowSize);
        window->resize(PlenmoorApp::minimumWindowSize);
        window->show();
        (void)QTest::qWaitForWindowExposed(window.get());
    }
    // The views the window let go of go before the models they show.
    ~SmallestWindow()
    {
        menus.reset();
        window.reset();
        testing::RootFixture::release();
    }
    SmallestWindow(const SmallestWindow&) = delete;
    SmallestWindow& operator=(const SmallestWindow&) = delete;

    std::unique_ptr<QMainWindow> window;
    std::unique_ptr<MenuCommands> menus;
};

// English, German and French are the languages a person looks at in the pictures.
bool pictured(const QString& language)
{
    return language == u"en" || language == u"de" || language == u"fr";
}

}  // namespace

class WindowTextsFitTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
        AppDelegate::registerStudioViews(StudioViews::shared());
        Appearance::shared().setOverride(false);
    }
    void cleanupTestCase()
    {
        StudioViews::shared() = StudioViews{};
        Appearance::shared().setOverride(std::nullopt);
        installInterfaceLanguage("en");
    }

    void theFirstRunFitsInEveryLanguage();
    void anOpenProjectFitsInEveryLanguage();
};

// Checks the window as it is now; in the pictured languages its picture is kept (and checked).
#define CHECK_SCREEN(window, language, name)                                                               \
    do {                                                                                                    \
        settleWindows();                                                                                           \
        const QString screen = QStringLiteral("smallest-%1-%2").arg(QString(name), language);               \
        if (pictured(language))                                                                             \
            testing::saveScreenshot(window, screen);                                                        \
        else                                                                                                \
            RIRAZOVAR_VERIFY_TEXTS_FIT(window, screen);                                                     \
    } while (false)

void WindowTextsFitTest::theFirstRunFitsInEveryLanguage()
{
    testing::inEveryLanguage([](const QString& language) {
        testing::RootFixture fixture;
        installInterfaceLanguage(language);
        SmallestWindow shown(fixture);
        StudioModel& studio = *fixture.model;
        QTRY_VERIFY(fixture.access->state() != PhotosAccess::State::checking);
        CHECK_SCREEN(*shown.window, language, "access");

        studio.setFirstRunStep(Step::people());
        CHECK_SCREEN(*shown.window, language, "people");

        studio.setFirstRunStep(Step::occasion(testing::person("uuid-a", "Anna")));
        MakerModel* maker = studio.maker();
        QVERIFY(maker != nullptr);
        for (const MakerStep& step : MakerStep::all()) {
            maker->go(step);
            CHECK_SCREEN(*shown.window, language, u"maker-"_s + QString::fromUtf8(step.caseName()));
        }
    });
}

void WindowTextsFitTest::anOpenProjectFitsInEveryLanguage()
{
    testing::inEveryLanguage([](const QString& language) {
        testing::RootFixture fixture;
        testing::ShopWorld shop;
        testing::SessionProject project;
        project.setCurrentMember("paper", "50x70");
        installInterfaceLanguage(language);
        SmallestWindow shown(fixture);
        StudioModel& studio = *fixture.model;
        studio.openRecent(project.root());
        StudioSession* session = studio.session();
        QVERIFY(session != nullptr);
        QVERIFY(testing::waitUntilIdle(*session));
        auto* view = shown.window->findChild<NativeStudioView*>();
        QVERIFY(view != nullptr);
        CHECK_SCREEN(*shown.window, language, "studio");

        // The print prepared, with its printer PDF.
        const auto print = project.store().output() / "r0" / "print-50x70.png";
        JSON::object({{"png", true}}).writePythonFile(print);
        JSON::object({{"pdf", true}}).writePythonFile(project.store().output() / "r0" / "printer.pdf");
        JSON layout = project.current();
        layout.set("print", "/output/r0/print-50x70.png");
        layout.set("printer_pdf", "/output/r0/printer.pdf");
        layout.set("printer_pdf_report", JSON::object({{"bytes", 123456789}, {"online_upload_ok", false}}));
        project.setCurrent(layout);
        session->reload();
        CHECK_SCREEN(*shown.window, language, "studio-print-ready");
        // Its printing section scrolled into view: the download's title on as many lines as it needs.
        auto* sidebar = shown.window->findChild<StudioSidebar*>();
        QVERIFY(sidebar != nullptr);
        sidebar->scrollArea().ensureWidgetVisible(&sidebar->printingSection().downloadPrint(), 0, 40);
        CHECK_SCREEN(*shown.window, language, "studio-printing");

        view->setTab(StudioTab::collection);
        CHECK_SCREEN(*shown.window, language, "studio-photos");
        view->setTab(StudioTab::uploads);
        CHECK_SCREEN(*shown.window, language, "studio-friends");
        view->setTab(StudioTab::mosaic);

        session->setStep(JourneyStep::choose);
        settleWindows();
        auto* storefront = shown.window->findChild<StorefrontSheet*>();
        QVERIFY(storefront != nullptr);
        CHECK_SCREEN(*shown.window, language, "storefront");
        storefront->setPackage(Package::framed);
        CHECK_SCREEN(*shown.window, language, "order-form");

        session->setCompletion(Completion{u"50x70"_s, u"oak"_s, u"Tue 12 May – Thu 14 May"_s, u"R-1001"_s,
                                          u"Keizersgracht 1, 1015 CJ Amsterdam, Netherlands"_s});
        session->setStep(JourneyStep::order);
        CHECK_SCREEN(*shown.window, language, "done");
    });
}

RIRAZOVAR_QT_TEST(WindowTextsFitTest)

}  // namespace rirazovar

#include "window_texts_fit_test.moc"
