#include "app/shell/projects_menu.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QTest>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "app/session/studio_session.h"
#include "app/shell/menu_commands.h"
#include "app/shell/studio_model.h"
#include "tests/support/app/menu_texts.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using testing::makeProject;
using testing::menuItem;
using testing::menuTexts;

// Pictures side by side, top-aligned, as a menu and the submenu it opened would stand.
QPixmap besideEachOther(const std::vector<QPixmap>& pictures, int overlap)
{
    int width = 0;
    int height = 0;
    for (const QPixmap& picture : pictures) {
        width += picture.width() - overlap;
        height = std::max(height, picture.height());
    }
    QPixmap canvas(width + overlap + 16, height + 32);
    canvas.fill(QApplication::palette().color(QPalette::Window));
    QPainter painter(&canvas);
    int left = 8;
    int top = 8;
    for (const QPixmap& picture : pictures) {
        painter.drawPixmap(left, top, picture);
        left += picture.width() - overlap;
        top += 24;
    }
    return canvas;
}

}  // namespace

class ProjectsMenuTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void anEmptyListDisablesTheMenuWithoutClearMenu();
    void theOpenProjectIsListedButDisabled();
    void clearMenuKeepsTheProjectsFolder();
    void theFileMenuShowsTheRecentProjects();
    void theSwitcherOffersEveryOtherProject();
    void theSwitcherShowsTheTitleInTheStudioSerif();

private:
    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<StudioModel> studio_;
    std::filesystem::path projects_;
    std::filesystem::path elsewhere_;
};

void ProjectsMenuTest::init()
{
    home_.emplace();
    home_->setVariable(StudioModel::projectVariable, std::nullopt);
    installInterfaceLanguage("en");
    projects_ = projectsFolder();
    elsewhere_ = home_->path() / "Documents";
    std::filesystem::create_directories(projects_);
    std::filesystem::create_directories(elsewhere_);
    access_ = std::make_unique<PhotosAccess>();
    studio_ = std::make_unique<StudioModel>(access_.get());
}

void ProjectsMenuTest::cleanup()
{
    studio_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    access_.reset();
    home_.reset();
}

void ProjectsMenuTest::anEmptyListDisablesTheMenuWithoutClearMenu()
{
    ProjectsMenu menu(*studio_, "Open Recent");
    studio_->start();
    QCOMPARE(menu.title(), QString("Open Recent"));
    QVERIFY(menu.actions().isEmpty());
    QVERIFY(!menu.isEnabled());
    QVERIFY(!menu.menuAction()->isEnabled());

    // A project appears: the menu follows the list.
    makeProject(projects_ / "new", "New");
    studio_->start();
    QCOMPARE(menuTexts(menu), (QStringList{"New", "—", "Clear Menu"}));
    QVERIFY(menu.menuAction()->isEnabled());
}

void ProjectsMenuTest::theOpenProjectIsListedButDisabled()
{
    const auto anna = makeProject(elsewhere_ / "anna", "Anna", "40");
    const auto ben = makeProject(elsewhere_ / "ben", "Ben");
    const auto inside = makeProject(projects_ / "inside", "Inside");
    rememberRecentProject(ben);
    ProjectsMenu menu(*studio_, "Open Recent");
    // No project open: nothing disabled.
    studio_->start();
    QCOMPARE(menuTexts(menu), (QStringList{"Ben", "Inside", "—", "Clear Menu"}));

    studio_->openRecent(anna);
    QCOMPARE(menuTexts(menu), (QStringList{"Anna \u00B7 40 (disabled)", "Ben", "Inside", "—", "Clear Menu"}));
    menuItem(menu, "Ben")->trigger();
    QCOMPARE(studio_->session()->project(), ben);
    QCOMPARE(menuTexts(menu), (QStringList{"Ben (disabled)", "Anna \u00B7 40", "Inside", "—", "Clear Menu"}));
    // The open project written another way is still the open one.
    studio_->openRecent(projects_ / "." / "inside" / "");
    QVERIFY(menuTexts(menu).contains("Inside (disabled)"));
}

void ProjectsMenuTest::clearMenuKeepsTheProjectsFolder()
{
    makeProject(projects_ / "inside", "Inside");
    rememberRecentProject(makeProject(elsewhere_ / "outside", "Outside"));
    ProjectsMenu menu(*studio_, "Open Recent");
    studio_->start();
    QCOMPARE(menuTexts(menu), (QStringList{"Outside", "Inside", "—", "Clear Menu"}));
    menuItem(menu, "Clear Menu")->trigger();
    QVERIFY(!appSettings()->contains("recentProjects"));
    QCOMPARE(menuTexts(menu), (QStringList{"Inside", "—", "Clear Menu"}));
    QCOMPARE(studio_->recent().size(), std::size_t(1));

    std::filesystem::remove_all(projects_ / "inside");
    menu.clearMenu();
    QVERIFY(menu.actions().isEmpty());
    QVERIFY(!menu.menuAction()->isEnabled());
}

void ProjectsMenuTest::theFileMenuShowsTheRecentProjects()
{
    makeProject(projects_ / "holidays", "Holidays", "2025");
    rememberRecentProject(makeProject(elsewhere_ / "grandpa", "Grandpa", "80"));
    rememberRecentProject(makeProject(elsewhere_ / "family-a", "Family", "25"));
    rememberRecentProject(makeProject(elsewhere_ / "family-b", "Family", "25"));
    const auto anna = makeProject(elsewhere_ / "anna", "Anna", "40");
    QMainWindow window;
    MenuCommands commands(*studio_, *window.menuBar());
    studio_->openRecent(anna);

    QMenu* file = window.menuBar()->actions().at(1)->menu();
    QCOMPARE(file->title(), QString("File"));
    auto* recent = qobject_cast<ProjectsMenu*>(menuItem(*file, "Open Recent")->menu());
    QVERIFY(recent != nullptr);
    const QStringList texts = menuTexts(*recent);
    QCOMPARE(texts.size(), 7);
    QCOMPARE(texts.front(), QString("Anna \u00B7 40 (disabled)"));
    QVERIFY(texts.at(1).startsWith("Family \u00B7 25 \u00B7 "));
    QVERIFY(texts.at(2).startsWith("Family \u00B7 25 \u00B7 "));
    QCOMPARE(texts.mid(3), (QStringList{"Grandpa \u00B7 80", "Holidays \u00B7 2025", "—", "Clear Menu"}));

    testing::layOutMenu(*file);
    testing::layOutMenu(*recent);
    QLabel picture;
    picture.setPixmap(besideEachOther({file->grab(), recent->grab()}, 0));
    picture.adjustSize();
    testing::saveScreenshot(picture, "menu-file");
}

void ProjectsMenuTest::theSwitcherOffersEveryOtherProject()
{
    const auto anna = makeProject(elsewhere_ / "anna", "Anna", "40");
    const auto ben = makeProject(elsewhere_ / "ben", "Ben");
    makeProject(projects_ / "inside", "Inside");
    rememberRecentProject(ben);
    studio_->openRecent(anna);
    int asked = 0;
    studio_->openPanel = [&asked]() -> std::optional<std::filesystem::path> {
        ++asked;
        return std::nullopt;
    };

    // The open project's folder, written another way, is still not offered.
    ProjectSwitcher switcher(*studio_, elsewhere_ / "x" / ".." / "anna", "Anna \u00B7 40");
    QCOMPARE(menuTexts(*switcher.projectMenu()),
             (QStringList{"New Project…", "—", "— Open Recent —", "Ben", "Inside", "—", "Open Project Folder…"}));
    menuItem(*switcher.projectMenu(), "Open Project Folder…")->trigger();
    QCOMPARE(asked, 1);
    menuItem(*switcher.projectMenu(), "Ben")->trigger();
    QCOMPARE(studio_->session()->project(), ben);
    // A project removed since: the menu follows the list.
    std::filesystem::remove_all(projects_ / "inside");
    studio_->setRecent(loadRecentProjects());
    QCOMPARE(menuTexts(*switcher.projectMenu()),
             (QStringList{"New Project…", "—", "— Open Recent —", "Ben", "—", "Open Project Folder…"}));
    menuItem(*switcher.projectMenu(), "New Project…")->trigger();
    QCOMPARE(studio_->phase(), StudioModel::Phase::noProject);
    QCOMPARE(studio_->returnProject(), ben);
}

void ProjectsMenuTest::theSwitcherShowsTheTitleInTheStudioSerif()
{
    const auto anna = makeProject(elsewhere_ / "anna", "Anna", "40");
    rememberRecentProject(makeProject(elsewhere_ / "ben", "Ben", "60"));
    rememberRecentProject(makeProject(elsewhere_ / "grandma", "Grandma"));
    studio_->openRecent(anna);

    QWidget bar;
    auto* switcher = new ProjectSwitcher(*studio_, anna, "Anna \u00B7 40", &bar);
    QCOMPARE(switcher->title(), QString("Anna \u00B7 40"));
    QCOMPARE(switcher->accessibleName(), QString("Anna \u00B7 40"));
    QCOMPARE(switcher->toolTip(), QString("Switch to another project, or start a new one"));
    QCOMPARE(switcher->popupMode(), QToolButton::InstantPopup);
    QCOMPARE(switcher->sizePolicy().horizontalPolicy(), QSizePolicy::Fixed);
    QVERIFY(switcher->sizeHint().height() >= ProjectSwitcher::minimumHeight);

    auto* row = new QHBoxLayout(&bar);
    row->addWidget(switcher);
    row->addStretch();
    bar.resize(360, 44);
    bar.show();
    QVERIFY(QTest::qWaitForWindowExposed(&bar));
    // It keeps its own size in a wider row.
    QCOMPARE(switcher->size(), switcher->sizeHint());
    testing::layOutMenu(*switcher->projectMenu());
    QLabel picture;
    picture.setPixmap(besideEachOther({bar.grab(), switcher->projectMenu()->grab()}, 200));
    picture.adjustSize();
    testing::saveScreenshot(picture, "project-switcher");
}

RIRAZOVAR_QT_TEST(ProjectsMenuTest)

}  // namespace rirazovar

#include "projects_menu_test.moc"
