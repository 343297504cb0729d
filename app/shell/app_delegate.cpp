#include "app/shell/app_delegate.h"

#include "app/base/app_folders.h"
#include "app/base/mac_notifications.h"
#include "app/design/design_controls.h"
#include "app/design/design_views.h"
#include "app/design/photos_tab.h"
#include "app/feedback/diagnostics_collector.h"
#include "app/feedback/feedback_button.h"
#include "app/feedback/feedback_center.h"
#include "app/friends/friends_views.h"
#include "app/friends/icloud_import_sheet.h"
#include "app/friends/friend_links_model.h"
#include "app/look/studio_fonts.h"
#include "app/ordering/print_orders_list.h"
#include "app/ordering/print_panel.h"
#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "app/shell/first_time_tips.h"
#include "app/shell/migration.h"
#include "app/shell/projects_menu.h"
#include "app/shell/studio_model.h"
#include "app/shell/studio_model_feedback.h"
#include "app/shell/update_toggle.h"
#include "app/shows/export_show_sheet.h"
#include "app/shows/show_example_sheet.h"
#include "app/shows/show_package_saving.h"
#include "app/shows/show_window.h"
#include "app/storefront/done_view.h"
#include "app/storefront/storefront_views.h"
#include "app/studio/studio_sheet.h"
#include "app/studio/studio_views.h"
#include "engine/photos/photo_cache.h"

namespace rirazovar {

void AppDelegate::applicationWillFinishLaunching()
{
    // Windows are never gathered into tabs here, and the window manager draws the title bar with the
    // application's name: nothing to turn off.

    registerAppFonts();
    // Every studio window made from now on has them.
    registerStudioViews(StudioViews::shared());
    // The open project follows its orders and sends their print files through the shop client.
    StudioSession::registerShop(Purchases::checkoutStatus, Purchases::uploadPrintPDF);
    // The open project's upload links are made, kept and polled by the friends area's model.
    FriendLinksModel::registerWithSessions();

    // The self-test and the memory test never get here: main() acts on their switches before the
    // application exists.

    migrateEarlierAppData();
}

void AppDelegate::registerStudioViews(StudioViews& views)
{
    // The studio's design controls, the design ideas sheet, the Photos tab and the first-time tips.
    registerDesignControls(views);
    fillDesignViews(views);
    registerPhotosTab(views);
    fillTipsView(views);
    // The sidebar's size preview and printing instructions, and the gift choice, whose "All prices…"
    // opens the pricing sheet.
    fillStorefrontViews(views, [] { StudioModel::shared().setShowingPricing(true); });
    // The printing section lists the project's print orders.
    registerPrintOrdersList(views);
    // The uploads tab, and drops of friends' photos on every tab.
    registerFriendsViews(views);
    // The screen of a finished order, whose "Make another artwork" starts the maker.
    views.doneScreen = [](StudioSession& session, const Completion& completion) -> QWidget* {
        return new DoneView(session, completion, [] { StudioModel::shared().startNewArtwork(); });
    };
    // Above the content while the project has a print job: its print preparation.
    registerPrintPanel(views);
    // The sidebar's header: the project's title, switching to the application's other projects.
    views.projectSwitcher = [](StudioSession& session, const QString& title) -> QWidget* {
        return new ProjectSwitcher(StudioModel::shared(), session.project(), title);
    };
    // The import of a friend's public iCloud link.
    views.iCloudImportSheet = &ICloudImportSheet::make;
    // The toolbar's Play and the storefront's "Play on this computer": the project's show window.
    views.openShow = [](const std::filesystem::path& project) { ShowWindow::open(project); };
    // The toolbar's "Export the Show as a Video…": the export sheet, which only its own controls end.
    views.videoExportSheet = &ExportShowSheet::make;
    // The toolbar's "Export for the Ruvu Verero…": the show saved as a package, the player beside it.
    views.saveShowPackage = [](StudioSession& session) { saveShowPackage(session); };
    // The example of the show video under the order form.
    views.showExampleSheet = &ShowExampleSheet::make;
    // Every sheet carries the feedback button: the window's own, and its menu bar, take no clicks while a
    // sheet is up. Pressed there, the form floats in its panel over the sheet.
    views.sheetCorner = [](StudioSheet& sheet) -> QWidget* { return new FeedbackButton(FeedbackCenter::shared(), &sheet); };
}

void AppDelegate::applicationDidFinishLaunching()
{
    // Before the model can open a project: the photo cache keeps its files in the application's cache.
    PhotoCache::setDirectory(cacheFolder() / "library");

    // The desktop's notifications, made now on the session bus (without one they send nothing), for the
    // long jobs to post to when they finish. The server shows them also while the window is in front:
    // there is no delegate to install.
    (void)MacNotifications::shared();

    (void)updateController();

    // The application's own crash and hang records, for the problem report.
    DiagnosticsCollector::shared().start();

    // Feedback follows the application model, and waiting reports go out from now on.
    static StudioModelFeedback feedbackStudio(StudioModel::shared());
    FeedbackCenter::shared().setStudio(&feedbackStudio);
    FeedbackCenter::shared().start();

    StudioModel::shared().start();
}

void AppDelegate::applicationWillTerminate()
{
    StudioModel::shared().willTerminate();
    // After the model has stopped its work; a reader still running reads the library itself.
    PhotoCache::closeAll();
}

}  // namespace rirazovar
