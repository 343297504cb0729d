#include "app/shell/plenmoor_app.h"

#include <QApplication>
#include <QMessageBox>
#include <cstdio>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/base/paper_system.h"
#include "app/look/brand_marks.h"
#include "app/look/studio_palette.h"
#include "app/ordering/purchases.h"
#include "app/shell/menu_commands.h"
#include "app/shell/studio_model.h"
#include "app/shell/studio_root_view.h"
#include "engine/print/catalog.h"

namespace rirazovar {

void installCatalogSettings()
{
    Catalog::locate = [] {
        const auto resources = bundleContentsURL() / "Resources" / "app";
        return std::vector<std::filesystem::path>{resources / "catalog.json", resources / "backend/app/catalog.json"};
    };
    Catalog::locale = [] { return Purchases::languageCode().toStdString(); };
    Catalog::usPaper = [] { return PaperSystem::current() == PaperSystem::us; };
}

PlenmoorApp::PlenmoorApp() : studio_(StudioModel::shared())
{
    installCatalogSettings();
}

void PlenmoorApp::launch()
{
    delegate_.applicationWillFinishLaunching();

    // The studio's colours for standard widgets too, following the desktop's dark or light appearance;
    // the icon of every window (and of the About box) is the application's own mark.
    installStudioPalette();
    QGuiApplication::setWindowIcon(AppIconMark::icon());
    // The window manager's title bar names the application; there is no toolbar style to choose.
    setWindowTitle(appName());
    setCentralWidget(new StudioRootView(studio_, this));
    menuCommands_ = new MenuCommands(studio_, *menuBar());
    setMinimumSize(minimumWindowSize);
    resize(defaultWindowSize);
    QGuiApplication::setQuitOnLastWindowClosed(delegate_.applicationShouldTerminateAfterLastWindowClosed());
    connect(qApp, &QCoreApplication::aboutToQuit, this, [this] { delegate_.applicationWillTerminate(); });
    show();

    delegate_.applicationDidFinishLaunching();
}

int runApplication(QApplication& application)
{
    QCoreApplication::setApplicationName(appName());
    QGuiApplication::setDesktopFileName(QStringLiteral("com.tarnwhistle.rirazovar"));

    if (missingFoldersMessage()) {
        // Without the folders no setting can be read: the message speaks the system's language.
        installInterfaceLanguage(effectiveLanguage(std::nullopt, systemLanguages()));
        const QString message = missingFoldersMessage().value_or(QString());
        std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
        QMessageBox::critical(nullptr, appName(), message);
        return 1;
    }
    // Every text made from here on speaks the chosen language.
    installInterfaceLanguage(startingLanguage());

    PlenmoorApp window;
    window.launch();
    return application.exec();
}

}  // namespace rirazovar
