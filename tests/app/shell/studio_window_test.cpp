// The studio window as the application makes it at launch, with the views every area registers, over
// a rendered project: pictures of what users see, in English and German, light and dark.
#include <QMainWindow>
#include <QTest>

#include "app/base/interface_language.h"
#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_buttons.h"
#include "app/look/studio_fonts.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/shell/app_delegate.h"
#include "app/studio/canvas/poster_canvas_view.h"
#include "app/studio/canvas/poster_view.h"
#include "app/studio/gift_bar.h"
#include "app/ordering/print_panel.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/sidebar/printing_section.h"
#include "app/studio/sidebar/studio_sidebar.h"
#include "app/studio/status_toast.h"
#include "app/studio/studio_views.h"
#include "engine/core/json_members.h"
#include "tests/app/session/print_fixture.h"
#include "tests/app/session/session_fixture.h"
#include "tests/app/studio/manual_timers.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using testing::FakeActions;
using testing::SessionProject;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;

namespace {

// One open project's window inside a main window, as the root view shows it; its actions recorded, or
// the engine's own when given.
struct Studio {
    explicit Studio(const SessionProject& project, StudioSession::ActionCall call = {})
        : session(project.root(), call ? std::move(call) : actions.call())
    {
        view = new NativeStudioView(session, &window);
        window.setCentralWidget(view);
        view->timers = timers.source();
        view->toast().timers = timers.source();
    }
    ~Studio() { testing::settle(); }

    void show(int width)
    {
        window.resize(width, 800);
        window.show();
        settle();
    }
    static void settle()
    {
        for (int round = 0; round < 3; ++round) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
    }
    [[nodiscard]] bool sidebarShown() const { return view->sidebarColumn().isVisibleTo(view); }

    FakeActions actions;
    StudioSession session;
    testing::ManualTimers timers;
    QMainWindow window;
    NativeStudioView* view = nullptr;
};

}  // namespace

class StudioWindowTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase()
    {
        registerAppFonts();
        installStudioPalette();
        AppDelegate::registerStudioViews(StudioViews::shared());
    }
    void cleanupTestCase()
    {
        StudioViews::shared() = StudioViews{};
        Appearance::shared().setOverride(false);
        installInterfaceLanguage("en");
    }

    void screenshotsOfTheMosaicWithTheDrawerAndTheGiftChoice();
    void aNewNameStaysWhenThePosterCannotBeRenderedWithIt();
    void thePrintStaysToDownloadInTheSidebarAndThePanelAfterAnUndo();
};

void StudioWindowTest::screenshotsOfTheMosaicWithTheDrawerAndTheGiftChoice()
{
    testing::TemporaryHome home;
    SessionProject project;
    project.setCurrentMember("parent", JSON("r-earlier"));
    for (const char* language : {"en", "de"}) {
        installInterfaceLanguage(language);
        const QString suffix = QString(language) == "en" ? QString() : QStringLiteral("-") + language;
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            const QString appearance = suffix + (dark ? QStringLiteral("-dark") : QStringLiteral("-light"));
            for (const int width : {1440, 1180}) {
                Studio studio(project);
                studio.show(width);
                // The sidebar holds the design controls, not their places.
                QVERIFY(studio.view->findChildren<ControlPlaceholder*>().isEmpty());
                auto* poster = studio.view->findChild<PosterView*>();
                QVERIFY(poster != nullptr);
                QTRY_VERIFY_WITH_TIMEOUT(!poster->canvas().image().isNull(), 10000);
                QTRY_VERIFY_WITH_TIMEOUT(!poster->awaitingWholeTiles(), 20000);
                studio.session.selectTile(4);
                studio.session.showUndoableNotice(QStringLiteral("Replaced"));
                studio.settle();
                QTest::qWait(50);  // the picture of the fitted poster, made off the GUI thread
                studio.settle();
                if (width < NativeStudioView::foldWidth) {
                    QVERIFY(studio.view->foldedForDrawer());
                    testing::saveScreenshot(studio.window, "studio-window-mosaic-folded" + appearance);
                    continue;
                }
                testing::saveScreenshot(studio.window, "studio-window-mosaic" + appearance);

                studio.session.clearSelection();
                studio.session.setJob(Job{true, QStringLiteral("Working…"), std::nullopt, QStringLiteral("render")});
                studio.settle();
                studio.view->giftBar().nextButton().click();
                studio.settle();
                studio.view->toast().fade().setCurrentTime(StatusToast::fadeMilliseconds);
                testing::saveScreenshot(studio.window, "studio-window-waiting" + appearance);
                studio.session.setJob(Job{false, QStringLiteral("Saved"), std::nullopt, std::nullopt});
                studio.session.setNotice(Notice{QStringLiteral("Saved"), false});
                studio.settle();

                studio.session.setStep(JourneyStep::choose);
                studio.settle();
                studio.view->toast().fade().setCurrentTime(StatusToast::fadeMilliseconds);
                QVERIFY(!studio.sidebarShown());
                testing::saveScreenshot(studio.window, "studio-window-choose" + appearance);
            }
        }
    }
}

// A new name is saved even when the poster cannot be made again with the new texts: the window is
// called by it, over the poster before, and says why the poster stayed.
void StudioWindowTest::aNewNameStaysWhenThePosterCannotBeRenderedWithIt()
{
    testing::TemporaryHome home;
    Appearance::shared().setOverride(false);
    for (const char* language : {"en", "de", "fr"}) {
        installInterfaceLanguage(language);
        // Six photos removed leave too few for the new layout a new occasion needs.
        const SessionProject project;
        project.removePhotos({"photo-00", "photo-01", "photo-02", "photo-03", "photo-04", "photo-05"});
        Studio studio(project, StudioSession::studioActionsCall());
        studio.show(1440);
        StudioSession& session = studio.session;
        QMainWindow& window = studio.window;
        NativeStudioView* view = studio.view;
        QCOMPARE(window.windowTitle(), QStringLiteral("Anna"));
        auto* posterView = view->findChild<PosterView*>();
        QVERIFY(posterView != nullptr);
        const JSON poster = session.layout();

        session.run(QStringLiteral("settings"),
                    JSON::object({{"display_name", "Bea"}, {"occasion", "50"}, {"caption", "Fifty and fabulous"}}));
        QVERIFY(testing::waitUntilIdle(session));
        Studio::settle();
        const QString reason = ui::localized("At least 20 available photos are needed for the mosaic.");
        QCOMPARE(session.job().error, std::optional<QString>(reason));
        QVERIFY(session.layout() == poster);
        QCOMPARE(session.settings()["display_name"]->asString(), std::optional<std::string>("Bea"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Bea"));
        // The sidebar's header names the project by the new name and the poster's occasion.
        QCOMPARE(StudioSidebar::headerTitle(session), QStringLiteral("Bea · 40"));
        // The poster before, drawn whole, and the reason, which stays on screen until it is clicked away.
        QTRY_VERIFY_WITH_TIMEOUT(!posterView->canvas().image().isNull(), 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!posterView->awaitingWholeTiles(), 20000);
        Studio::settle();
        view->toast().fade().setCurrentTime(StatusToast::fadeMilliseconds);
        QCOMPARE(view->toast().content(), StatusToast::Content::notice);
        QVERIFY(view->toast().isError() && view->toast().isVisible());
        QCOMPARE(view->toast().text(), StudioSession::friendlyLoadError(reason));
        testing::saveScreenshot(window, QStringLiteral("studio-new-name-beside-the-poster-before-") + language);
    }
}

// The print is made; then Undo in the toolbar goes back to the layout it was made from, the same poster.
// The sidebar and the print panel both offer that print to download, and the sidebar's download saves
// it. Where a layout of the printed poster still names no print (as an undo left it before),
// "Prepare … print" gives it its print at once, without a second render.
void StudioWindowTest::thePrintStaysToDownloadInTheSidebarAndThePanelAfterAnUndo()
{
    testing::TemporaryHome home;
    Appearance::shared().setOverride(false);
    for (const char* language : {"en", "de", "fr"}) {
        installInterfaceLanguage(language);
        testing::PrintWorld world;
        const SessionProject project;
        Studio studio(project, StudioSession::studioActionsCall());
        StudioSession& session = studio.session;
        QMainWindow& window = studio.window;
        NativeStudioView* view = studio.view;
        const testing::TemporaryFolder downloads;
        std::vector<std::filesystem::path> saved;
        session.savePanel = [&](const QString& name, std::function<void(std::optional<std::filesystem::path>)> answer) {
            saved.push_back(downloads.path() / name.toStdString());
            answer(saved.back());
        };
        studio.show(1440);
        auto* sidebar = view->findChild<StudioSidebar*>();
        QVERIFY(sidebar != nullptr);
        PrintingSection& printing = sidebar->printingSection();
        QVERIFY(printing.prepare().isVisibleTo(view));

        QTest::mouseClick(&printing.prepare(), Qt::LeftButton);
        QVERIFY(testing::printJobReaches(session, "complete"));
        testing::settle();
        Studio::settle();
        const std::string job = stringMember(*session.printJob(), "id").value_or("");
        const std::filesystem::path print = project.store().output() / job / "print-a2.png";
        // The sidebar and the panel agree: the print is there to download, and it is this one.
        const auto agree = [&](const char* when) {
            auto* panel = view->findChild<PrintPanel*>();
            QVERIFY2(panel != nullptr && panel->isVisibleTo(view), when);
            QVERIFY2(!printing.prepare().isVisibleTo(view), when);
            QVERIFY2(printing.downloadPrint().isVisibleTo(view), when);
            QCOMPARE(panel->shownBadge().label, ui::localized("Print ready"));
            QVERIFY2(panel->headerDownload().isVisibleTo(view), when);
            QCOMPARE(session.localURL(memberOrNull(session.layout(), "print")), std::optional(print));
            QCOMPARE(session.localURL(memberOrNull(*session.printJob(), "result_url")), std::optional(print));
        };
        agree("printed");
        if (QTest::currentTestFailed())
            return;

        QAction* undo = window.findChild<QAction*>(QStringLiteral("undo"));
        QVERIFY(undo != nullptr && undo->isEnabled());
        undo->trigger();
        QVERIFY(testing::waitUntilIdle(session));
        QVERIFY(!session.job().error);
        Studio::settle();
        QVERIFY2(stringMember(session.layout(), "id") != job, "the undo made a layout of its own");
        agree("after the undo");
        if (QTest::currentTestFailed())
            return;
        view->toast().fade().setCurrentTime(StatusToast::fadeMilliseconds);
        // The panel folds its details once the print is ready.
        QTest::qWait(600);
        Studio::settle();
        testing::saveScreenshot(window, QStringLiteral("studio-print-after-undo-") + language);
        QTest::mouseClick(&printing.downloadPrint(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!saved.empty() && std::filesystem::exists(saved.back()), 10000);
        QCOMPARE(testing::readText(saved.back()), testing::readText(print));

        // A layout of the printed poster left without its print: the sidebar offers to prepare it, and
        // the button gives it the print made already.
        JSON undone = session.layout();
        undone.set("print", JSON());
        project.setCurrent(undone);
        session.reload();
        Studio::settle();
        QVERIFY(printing.prepare().isVisibleTo(view));
        QTest::mouseClick(&printing.prepare(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(printing.downloadPrint().isVisibleTo(view), 10000);
        Studio::settle();
        agree("prepared again");
        if (QTest::currentTestFailed())
            return;
        QCOMPARE(world.renders(), 1);
        testing::settle();
    }
}

RIRAZOVAR_QT_TEST(StudioWindowTest)

}  // namespace rirazovar

#include "studio_window_test.moc"
