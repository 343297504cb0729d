#include "app/shell/plenmoor_app.h"

#include <QApplication>
#include <QFontDatabase>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/base/studio_prefs.h"
#include "app/look/appearance.h"
#include "app/look/studio_palette.h"
#include "app/shell/studio_model.h"
#include "engine/photos/photo_cache.h"
#include "engine/print/catalog.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

class PlenmoorAppTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { installInterfaceLanguage("en"); }
    void theCatalogueFindsItsFileInTheResources();
    void theCatalogueAsksThePaperSystemAtEachQuery();
    void theCatalogueSpeaksTheInterfaceLanguage();
    void theWindowOpensAndClosingItQuits();
};

void PlenmoorAppTest::theCatalogueFindsItsFileInTheResources()
{
    installCatalogSettings();
    const auto resources = bundleContentsURL() / "Resources" / "app";
    const std::vector<std::filesystem::path> expected{resources / "catalog.json", resources / "backend" / "app" / "catalog.json"};
    QCOMPARE(Catalog::locate(), expected);
    // The build tree holds the first; the catalogue reads it.
    Catalog::setRaw(Catalog::load(Catalog::locate()));
    QVERIFY(Catalog::raw().has_value());
    QVERIFY(Catalog::artwork().has_value());
}

void PlenmoorAppTest::theCatalogueAsksThePaperSystemAtEachQuery()
{
    testing::TemporaryHome home;
    installCatalogSettings();
    setStudioPref("studio.paperSystem", "us");
    QVERIFY(Catalog::usPaper());
    setStudioPref("studio.paperSystem", "iso");
    QVERIFY(!Catalog::usPaper());
    setStudioPref("studio.paperSystem", "us");
    QVERIFY(Catalog::usPaper());
}

void PlenmoorAppTest::theCatalogueSpeaksTheInterfaceLanguage()
{
    installCatalogSettings();
    installInterfaceLanguage("fr");
    QCOMPARE(Catalog::locale(), std::string("fr"));
    installInterfaceLanguage("en");
    QCOMPARE(Catalog::locale(), std::string("en"));
}

void PlenmoorAppTest::theWindowOpensAndClosingItQuits()
{
    testing::TemporaryHome home;
    installInterfaceLanguage("en");
    PlenmoorApp window;
    QVERIFY(!window.isVisible());
    QCOMPARE(&window.studio(), &StudioModel::shared());

    window.launch();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QCOMPARE(window.windowTitle(), QString("Rirazovar"));
    QCOMPARE(window.minimumSize(), QSize(960, 640));
    QCOMPARE(window.size(), QSize(1180, 760));
    QCOMPARE(window.studio().phase(), StudioModel::Phase::noProject);
    // The launch ran the delegate's steps: the migration has recorded itself, and the photo cache keeps
    // its files in the application's cache folder.
    QVERIFY(appSettings()->value("migratedFromPlenmoor").toBool());
    QCOMPARE(PhotoCache::directory(), std::optional<std::filesystem::path>(cacheFolder() / "library"));
    // The look is in place: the application's fonts, the studio's palette for the appearance in use,
    // and the mark as every window's icon.
    QVERIFY(QFontDatabase::families().contains("Archivo Black"));
    QCOMPARE(QApplication::palette().color(QPalette::Window),
             studioPalette(Appearance::shared().isDark()).color(QPalette::Window));
    QVERIFY(!window.windowIcon().isNull());
    QVERIFY(window.windowIcon().availableSizes().contains(QSize(64, 64)));
    // Smaller than its least size it cannot be.
    window.resize(600, 400);
    QCOMPARE(window.size(), QSize(960, 640));
    window.resize(PlenmoorApp::defaultWindowSize);
    // The picture shows the access screen with its verdict on the library: its parts, made anew for the
    // verdict, show once the events queued so far are handled.
    QTRY_VERIFY(PhotosAccess::shared().state() != PhotosAccess::State::checking);
    QCoreApplication::processEvents();
    testing::saveScreenshot(window, "window");

    QSignalSpy quitting(qApp, &QCoreApplication::aboutToQuit);
    QTimer::singleShot(0, &window, &QWidget::close);
    // Should closing the window not end the loop, this ends it with a status the test refuses.
    QTimer::singleShot(10000, qApp, [] { QCoreApplication::exit(99); });
    QCOMPARE(QApplication::exec(), 0);
    QCOMPARE(quitting.count(), 1);
}

RIRAZOVAR_QT_TEST(PlenmoorAppTest)

}  // namespace rirazovar

#include "plenmoor_app_test.moc"
