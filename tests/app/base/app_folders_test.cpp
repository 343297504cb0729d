#include "app/base/app_folders.h"

#include <QTest>

#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

class AppFoldersTest : public QObject {
    Q_OBJECT
private slots:
    void foldersLieInTheUsersHome();
    void xdgVariablesWinWhenAbsolute();
    void startUpStopsWithoutAFolder();
    void foldersAreNotCreated();
    void contentsFolderFollowsItsRule();
};

void AppFoldersTest::foldersLieInTheUsersHome()
{
    testing::TemporaryHome home;
    const auto h = home.path();
    QCOMPARE(appName(), QString("Rirazovar"));
    QCOMPARE(appSupportFolder("Projects"), h / ".local/share/Rirazovar/Projects");
    QCOMPARE(projectsFolder(), h / ".local/share/Rirazovar/Projects");
    QCOMPARE(cacheFolder(), h / ".cache/Rirazovar");
    QCOMPARE(cacheFolder() / "library", h / ".cache/Rirazovar/library");
    QCOMPARE(settingsFolder(), h / ".config/Rirazovar");
    QVERIFY(!missingFoldersMessage());
}

void AppFoldersTest::xdgVariablesWinWhenAbsolute()
{
    testing::TemporaryHome home;
    const auto h = home.path();
    const struct {
        const char* name;
        std::optional<std::string> xdgDataHome;
        std::optional<std::string> homeFolder;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"variable set", "/srv/data", h.string(), "/srv/data"},
        {"variable unset", std::nullopt, h.string(), h / ".local/share"},
        {"variable empty", "", h.string(), h / ".local/share"},
        {"variable relative", "data", h.string(), h / ".local/share"},
        {"no home", std::nullopt, std::nullopt, std::nullopt},
        {"relative home", std::nullopt, "home", std::nullopt},
        {"variable without home", "/srv/data", std::nullopt, "/srv/data"},
    };
    for (const auto& c : cases) {
        home.setVariable("XDG_DATA_HOME", c.xdgDataHome);
        home.setVariable("HOME", c.homeFolder);
        QVERIFY2(xdgDataHome() == c.expected, c.name);
    }
}

void AppFoldersTest::startUpStopsWithoutAFolder()
{
    for (const char* variable : {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME"}) {
        testing::TemporaryHome home;
        home.setVariable("HOME", std::nullopt);
        home.setVariable(variable, std::nullopt);
        const auto message = missingFoldersMessage();
        QVERIFY2(message && message->contains("HOME"), variable);
    }
    testing::TemporaryHome home;
    home.setVariable("HOME", std::nullopt);
    home.setVariable("XDG_DATA_HOME", std::nullopt);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, (void)projectsFolder());
}

void AppFoldersTest::foldersAreNotCreated()
{
    testing::TemporaryHome home;
    const auto folder = appSupportFolder("Nowhere");
    QVERIFY(!std::filesystem::exists(folder));
    QVERIFY(!std::filesystem::exists(folder.parent_path()));
}

void AppFoldersTest::contentsFolderFollowsItsRule()
{
    testing::TemporaryHome home;
    const auto build = home.path() / "build";
    std::filesystem::create_directories(build / "app");
    const std::filesystem::path installed = "/usr/share/rirazovar";

    QCOMPARE(contentsFolder(std::nullopt, build / "app", installed), installed);
    std::filesystem::create_directories(build / "Resources" / "app");
    QCOMPARE(contentsFolder(std::nullopt, build / "app", installed), build);
    QCOMPARE(contentsFolder("/opt/contents", build / "app", installed), std::filesystem::path("/opt/contents"));
    QCOMPARE(contentsFolder("", build / "app", installed), build);
    // The test program itself runs with RIRAZOVAR_CONTENTS_DIR naming this build tree.
    QVERIFY(std::filesystem::is_regular_file(appResourcesFolder() / "catalog.json"));
}

RIRAZOVAR_QT_TEST(AppFoldersTest)

}  // namespace rirazovar

#include "app_folders_test.moc"
