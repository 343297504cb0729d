#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QTest>
#include <QToolButton>
#include <memory>

#include "app/base/localized.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/session/studio_session.h"
#include "app/studio/native_studio_view.h"
#include "app/studio/studio_toolbar.h"
#include "engine/core/json_members.h"
#include "tests/app/studio/toolbar_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::busyJob;
using testing::SessionProject;
using testing::ToolbarStudio;
using Columns = NativeStudioView::Columns;
using Sheet = NativeStudioView::Sheet;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;

namespace {

// The object names of the toolbar's items that show, and of the items and the More menu's commands that
// are enabled (a hidden item counts as disabled).
QStringList shownItems(const StudioToolbar& toolbar)
{
    QStringList names;
    for (QAction* item : {&toolbar.backToMosaic(), &toolbar.playShow(), &toolbar.designIdeas(), &toolbar.more(),
                          &toolbar.undo()})
        if (item->isVisible())
            names << item->objectName();
    return names;
}

QStringList enabledItems(const StudioToolbar& toolbar)
{
    QStringList names;
    for (QAction* item : {&toolbar.designIdeas(), &toolbar.undo(), &toolbar.saveComposition(),
                          &toolbar.savedCompositions(), &toolbar.exportVideo(), &toolbar.exportPackage(),
                          &toolbar.savePreviewImage()})
        if (item->isEnabled())
            names << item->objectName();
    return names;
}

}  // namespace

class StudioToolbarTest : public QObject {
    Q_OBJECT

    std::unique_ptr<SessionProject> project_;
    std::unique_ptr<testing::TemporaryHome> home_;
    JSON firstLayout_;

private slots:
    void initTestCase()
    {
        project_ = std::make_unique<SessionProject>();
        firstLayout_ = project_->current();
        Appearance::shared().setOverride(false);
    }
    void init() { home_ = std::make_unique<testing::TemporaryHome>(); }
    void cleanup()
    {
        project_->setCurrent(firstLayout_);
        home_.reset();
    }
    void cleanupTestCase()
    {
        Appearance::shared().setOverride(false);
        project_.reset();
    }

    void itemsFollowTheStepTheSidebarTheJobAndTheLayout()
    {
        enum class Sidebar { shown, hiddenByUser, foldedForDrawer };
        const struct {
            const char* name;
            JourneyStep step;
            Sidebar sidebar;
            bool busy;
            bool printing;  // the print worker prepares the print: no edit possible
            bool parent;
            QStringList shown;
            QStringList enabled;
        } cases[] = {
            {"a first layout, sidebar shown", JourneyStep::mosaic, Sidebar::shown, false, false, false,
             {"playShow", "more", "undo"},
             {"saveComposition", "savedCompositions", "exportVideo", "exportPackage", "savePreviewImage"}},
            {"an edited layout, sidebar shown", JourneyStep::mosaic, Sidebar::shown, false, false, true,
             {"playShow", "more", "undo"},
             {"undo", "saveComposition", "savedCompositions", "exportVideo", "exportPackage",
              "savePreviewImage"}},
            {"sidebar hidden by the user", JourneyStep::mosaic, Sidebar::hiddenByUser, false, false, true,
             {"playShow", "designIdeas", "more", "undo"},
             {"designIdeas", "undo", "saveComposition", "savedCompositions", "exportVideo", "exportPackage",
              "savePreviewImage"}},
            {"sidebar folded away for the drawer", JourneyStep::mosaic, Sidebar::foldedForDrawer, false, false, false,
             {"playShow", "designIdeas", "more", "undo"},
             {"designIdeas", "saveComposition", "savedCompositions", "exportVideo", "exportPackage", "savePreviewImage"}},
            {"a job runs", JourneyStep::mosaic, Sidebar::hiddenByUser, true, false, true,
             {"playShow", "designIdeas", "more", "undo"}, {"savedCompositions", "savePreviewImage"}},
            {"the print worker prepares", JourneyStep::mosaic, Sidebar::shown, false, true, true,
             {"playShow", "more", "undo"},
             {"undo", "saveComposition", "savedCompositions", "savePreviewImage"}},
            {"choosing the gift", JourneyStep::choose, Sidebar::shown, false, false, true, {"backToMosaic", "playShow"},
             {"saveComposition", "savedCompositions", "exportVideo", "exportPackage",
              "savePreviewImage"}},
            {"ordering, a job running", JourneyStep::order, Sidebar::hiddenByUser, true, false, true,
             {"backToMosaic", "playShow"}, {"savedCompositions", "savePreviewImage"}},
        };
        for (const auto& c : cases) {
            project_->setCurrentMember("parent", c.parent ? JSON("r-earlier") : JSON());
            ToolbarStudio studio(*project_, {.step = c.step});
            // Narrow enough that the drawer folds the sidebar away.
            studio.show(1200);
            if (c.sidebar == Sidebar::hiddenByUser)
                studio.view->sidebarAction().trigger();
            if (c.sidebar == Sidebar::foldedForDrawer) {
                studio.session.selectTile(0);
                studio.settleView();
                QVERIFY2(studio.view->foldedForDrawer(), c.name);
            }
            if (c.printing)
                studio.session.setPrintJob(JSON::object({{"status", "preparing"}}));
            if (c.busy)
                studio.session.setJob(busyJob);
            studio.settleView();

            const StudioToolbar& toolbar = studio.toolbar();
            QVERIFY2(shownItems(toolbar) == c.shown, qPrintable(QString(c.name) + ": " + shownItems(toolbar).join(", ")));
            QVERIFY2(enabledItems(toolbar) == c.enabled,
                     qPrintable(QString(c.name) + ": " + enabledItems(toolbar).join(", ")));
            // Always enabled where shown.
            for (QAction* item : {&toolbar.playShow(), &toolbar.more(), &toolbar.backToMosaic()})
                QVERIFY2(item->isEnabled() == item->isVisible(), qPrintable(QString(c.name) + ": " + item->objectName()));
            // Each shown item has its button, in its order after the sidebar action.
            for (QAction* item : toolbar.actions())
                if (item->isVisible())
                    QVERIFY2(toolbar.widgetForAction(item) && toolbar.widgetForAction(item)->isVisible(),
                             qPrintable(QString(c.name) + ": " + item->objectName()));
        }
    }

    void itemsFollowChangesAsTheyHappen()
    {
        project_->setCurrentMember("parent", JSON("r-earlier"));
        ToolbarStudio studio(*project_);
        studio.show();
        StudioToolbar& toolbar = studio.toolbar();
        QVERIFY(!toolbar.designIdeas().isVisible());

        // Hiding the sidebar brings Design ideas; showing it takes it away.
        studio.view->sidebarAction().trigger();
        QVERIFY(toolbar.designIdeas().isVisible());
        studio.view->sidebarAction().trigger();
        QVERIFY(!toolbar.designIdeas().isVisible());

        // A job that starts and ends.
        QVERIFY(toolbar.undo().isEnabled());
        studio.session.setJob(busyJob);
        QVERIFY(!toolbar.undo().isEnabled());
        QVERIFY(!toolbar.saveComposition().isEnabled());
        studio.session.setJob(Job{});
        QVERIFY(toolbar.undo().isEnabled());

        // The first layout again: nothing to undo.
        project_->setCurrentMember("parent", JSON(""));
        studio.session.reload();
        QVERIFY(!toolbar.undo().isEnabled());

        // On to the gift choice and back by the toolbar.
        studio.session.setStep(JourneyStep::choose);
        studio.settleView();
        QCOMPARE(shownItems(toolbar), QStringList({"backToMosaic", "playShow"}));
        QToolButton* back = toolbar.button(toolbar.backToMosaic());
        QVERIFY(back && back->isVisible());
        QCOMPARE(back->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QTest::mouseClick(back, Qt::LeftButton);
        QCOMPARE(studio.session.step(), JourneyStep::mosaic);
        studio.settleView();
        QCOMPARE(shownItems(toolbar), QStringList({"playShow", "more", "undo"}));
    }

    void itemsDoWhatTheySay()
    {
        project_->setCurrentMember("parent", JSON("r-earlier"));
        ToolbarStudio studio(*project_);
        studio.show();
        StudioToolbar& toolbar = studio.toolbar();

        // Undo: "undo" with an empty object.
        toolbar.undo().trigger();
        QVERIFY(testing::waitUntilIdle(studio.session));
        QCOMPARE(studio.actions.calls().size(), 1U);
        QCOMPARE(studio.actions.calls().front().action, std::string("undo"));
        QCOMPARE(studio.actions.calls().front().payload, JSON::object());

        // The show of this project, and its package.
        toolbar.playShow().trigger();
        QCOMPARE(studio.shownProjects, std::vector<std::filesystem::path>{project_->root()});
        toolbar.exportPackage().trigger();
        QCOMPARE(studio.packagesFor, std::vector<StudioSession*>{&studio.session});

        // The design ideas open.
        studio.view->sidebarAction().trigger();
        toolbar.designIdeas().trigger();
        QVERIFY(studio.session.designChoice() != nullptr);
        studio.settleView();
        QVERIFY(studio.sheet(Sheet::designIdeas));
        studio.session.setDesignChoice(nullptr);
        studio.settleView();

        // The commands that ask the window for a sheet.
        const struct {
            QAction* command;
            Sheet sheet;
            std::function<bool()> asked;
        } sheets[] = {
            {&toolbar.saveComposition(), Sheet::saveComposition, [&] { return studio.view->saving(); }},
            {&toolbar.savedCompositions(), Sheet::savedCompositions, [&] { return studio.view->browsingSaved(); }},
            {&toolbar.exportVideo(), Sheet::videoExport, [&] { return studio.view->exportingVideo(); }},
        };
        for (const auto& s : sheets) {
            s.command->trigger();
            studio.settleView();
            QVERIFY2(s.asked(), qPrintable(s.command->objectName()));
            StudioSheet* sheet = studio.sheet(s.sheet);
            QVERIFY2(sheet && sheet->isVisible(), qPrintable(s.command->objectName()));
            sheet->finish();
            studio.settleView();
            QVERIFY2(!s.asked(), qPrintable(s.command->objectName()));
        }

        // Ctrl+S reaches "Save Composition…" in the closed menu; not while a job runs.
        studio.top->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(studio.top.get()));
        QTest::keyClick(studio.view, Qt::Key_S, Qt::ControlModifier);
        studio.settleView();
        QVERIFY(studio.view->saving());
        studio.sheet(Sheet::saveComposition)->finish();
        studio.settleView();
        studio.session.setJob(busyJob);
        QTest::keyClick(studio.view, Qt::Key_S, Qt::ControlModifier);
        studio.settleView();
        QVERIFY(!studio.view->saving());
        studio.session.setJob(Job{});

        // The menu: its commands in order, with dividers, and the button that opens it at once.
        QStringList entries;
        for (QAction* entry : toolbar.moreMenu().actions())
            entries << (entry->isSeparator() ? QStringLiteral("—") : entry->text());
        QCOMPARE(entries, QStringList({"Save Composition…", "Saved Compositions…", "—", "Export the Show as a Video…",
                                       "Export for the Ruvu Verero…", "—", "Save Preview Image…"}));
        QCOMPARE(toolbar.saveComposition().shortcut(), QKeySequence(Qt::CTRL | Qt::Key_S));
        QCOMPARE(toolbar.button(toolbar.more())->popupMode(), QToolButton::InstantPopup);
        QCOMPARE(toolbar.button(toolbar.more())->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(toolbar.button(toolbar.undo())->toolButtonStyle(), Qt::ToolButtonIconOnly);
        QCOMPARE(toolbar.button(toolbar.playShow())->toolButtonStyle(), Qt::ToolButtonTextBesideIcon);
        QCOMPARE(toolbar.button(toolbar.playShow())->text(), QStringLiteral("Play on this computer"));
        QCOMPARE(toolbar.playShow().toolTip(), QStringLiteral("The show of this mosaic, on this computer"));
        QCOMPARE(toolbar.actions().front(), &studio.view->sidebarAction());
    }

    void showCommandsThatAreNotThereAreNotOffered()
    {
        ToolbarStudio studio(*project_, {.shows = false});
        studio.show();
        QVERIFY(!studio.toolbar().playShow().isVisible());
        QVERIFY(!studio.toolbar().exportPackage().isVisible());
        // The video export has its sheet (a placeholder until the shows come).
        QVERIFY(studio.toolbar().exportVideo().isVisible());
    }

    void savePreviewImageOffersThePostersFileOrSaysItIsNotReady()
    {
        // The preview of the layout, under the poster's file name.
        {
            ToolbarStudio studio(*project_);
            studio.show();
            QVERIFY(studio.session.localURL(JSON(*stringMember(studio.session.layout(), "preview"))).has_value());
            studio.toolbar().savePreviewImage().trigger();
            QCOMPARE(studio.offeredNames, std::vector<QString>{studio.session.posterSlug() + "-preview.jpg"});
            QVERIFY(!studio.session.notice());
        }
        // No preview member, a path outside the project's folders, a file not made yet: no save panel.
        for (const JSON& preview : {JSON(), JSON("/etc/passwd"), JSON("/output/r0/../../secret.jpg"),
                                    JSON("/output/r9/preview.jpg"), JSON::fromInt(5)}) {
            project_->setCurrentMember("preview", preview);
            ToolbarStudio studio(*project_);
            studio.show();
            studio.toolbar().savePreviewImage().trigger();
            QVERIFY2(studio.offeredNames.empty(), preview.pythonCanonicalText().c_str());
            QCOMPARE(studio.session.notice(), std::optional(Notice{QStringLiteral("That file is not ready yet."), true}));
        }
        project_->setCurrent(firstLayout_);
        // A poster whose file name cannot be made is "Vizuvo".
        project_->setCurrentMember("occasion", "far too long");
        ToolbarStudio studio(*project_);
        studio.show();
        QCOMPARE(studio.session.posterSlug(), QStringLiteral("Vizuvo"));
        studio.toolbar().savePreviewImage().trigger();
        QCOMPARE(studio.offeredNames, std::vector<QString>{QStringLiteral("Vizuvo-preview.jpg")});
    }

    void theMainWindowThatHoldsTheViewTakesTheToolbar()
    {
        testing::FakeActions actions;
        StudioSession session(project_->root(), actions.call());
        auto window = std::make_unique<QMainWindow>();
        auto* view = new NativeStudioView(session, StudioViews{});
        window->setCentralWidget(view);
        QPointer<StudioToolbar> toolbar(&view->toolbar());
        QCOMPARE(toolbar->parentWidget(), view);
        window->resize(1200, 800);
        window->show();
        QCoreApplication::processEvents();
        QCOMPARE(toolbar->parentWidget(), window.get());
        QCOMPARE(window->toolBarArea(toolbar), Qt::TopToolBarArea);
        QVERIFY(toolbar->isVisible());
        // The bar cannot be hidden from the main window's menu of bars.
        QVERIFY(!toolbar->toggleViewAction()->isVisible());

        // Hidden with the view (another screen in the window), back with it.
        view->hide();
        QVERIFY(!toolbar->isVisible());
        view->show();
        QVERIFY(toolbar->isVisible());

        // Gone with the view.
        window->setCentralWidget(new QWidget);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!toolbar);
        window.reset();
        testing::settle();
    }

    void screenshots()
    {
        installStudioPalette();
        for (const bool dark : {false, true}) {
            Appearance::shared().setOverride(dark);
            const QString appearance = dark ? QStringLiteral("dark") : QStringLiteral("light");
            project_->setCurrentMember("parent", JSON("r-earlier"));
            {
                ToolbarStudio studio(*project_);
                studio.show(1200);
                studio.view->sidebarAction().trigger();
                studio.settleView();
                testing::saveScreenshot(studio.toolbar(), "studio-toolbar-mosaic-" + appearance);
                // The More menu as it opens under its button.
                QMenu& menu = studio.toolbar().moreMenu();
                studio.session.setJob(busyJob);
                menu.popup(studio.toolbar().button(studio.toolbar().more())->mapToGlobal(QPoint(0, 30)));
                QCoreApplication::processEvents();
                testing::saveScreenshot(menu, "studio-toolbar-more-busy-" + appearance);
                menu.hide();
                studio.session.setJob(Job{});
            }
            {
                ToolbarStudio studio(*project_, {.step = JourneyStep::choose});
                studio.show(1200);
                testing::saveScreenshot(studio.toolbar(), "studio-toolbar-choose-" + appearance);
            }
        }
        Appearance::shared().setOverride(false);
    }
};

RIRAZOVAR_QT_TEST(StudioToolbarTest)

}  // namespace rirazovar

#include "studio_toolbar_test.moc"
