#include "app/shell/menu_commands.h"

#include <QComboBox>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenuBar>
#include <QMutex>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include "app/access/photos_access.h"
#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "app/look/studio_palette.h"
#include "app/ordering/purchases.h"
#include "app/session/studio_session.h"
#include "app/shell/studio_model.h"
#include "tests/support/app/menu_texts.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace {

using testing::menuItem;
using testing::menuTexts;

// Catches the addresses handed to the desktop's browser.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

// The actions a session was asked to carry out, recorded on the worker thread that runs them.
struct RecordedActions {
    QMutex mutex;
    QStringList names;

    StudioSession::ActionCall call()
    {
        return [this](const StudioSession::ActionRequest& request, const StudioActions::Progress&) {
            const QMutexLocker lock(&mutex);
            names << QString::fromStdString(request.action);
        };
    }
    qsizetype count()
    {
        const QMutexLocker lock(&mutex);
        return names.size();
    }
};

}  // namespace

class MenuCommandsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void theMenuBarHoldsEveryCommand();
    void theCommandsAskTheModel();
    void theAboutPanelNamesTheApplicationAndItsFonts();
    void theLegalPagesOpenInTheBrowser();
    void undoAndRedoGoToTheTextBeingTyped();
    void undoWithoutAProjectDoesNothing();
    void undoRunsThePostersUndoOnlyWhenItCan();
    void reloadReadsTheOpenProjectAgain();

private:
    // A window with the menu bar and a text field, shown and active.
    void showWindow();

    std::optional<testing::TemporaryHome> home_;
    std::unique_ptr<PhotosAccess> access_;
    std::unique_ptr<StudioModel> studio_;
    std::unique_ptr<QMainWindow> window_;
    MenuCommands* commands_ = nullptr;
    std::filesystem::path elsewhere_;
};

void MenuCommandsTest::init()
{
    home_.emplace();
    home_->setVariable(StudioModel::projectVariable, std::nullopt);
    installInterfaceLanguage("en");
    elsewhere_ = home_->path() / "Documents";
    access_ = std::make_unique<PhotosAccess>();
    studio_ = std::make_unique<StudioModel>(access_.get());
    window_ = std::make_unique<QMainWindow>();
    commands_ = new MenuCommands(*studio_, *window_->menuBar());
}

void MenuCommandsTest::cleanup()
{
    window_.reset();
    studio_.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    access_.reset();
    home_.reset();
}

void MenuCommandsTest::showWindow()
{
    window_->setCentralWidget(new QWidget);
    window_->resize(400, 300);
    window_->show();
    QApplication::setActiveWindow(window_.get());
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));
}

void MenuCommandsTest::theMenuBarHoldsEveryCommand()
{
    QStringList titles;
    std::vector<QStringList> menus;
    for (QAction* action : window_->menuBar()->actions()) {
        titles << action->text();
        menus.push_back(menuTexts(*action->menu()));
    }
    QCOMPARE(titles, (QStringList{"Rirazovar", "File", "Edit", "View", "Help"}));
    QCOMPARE(menus.at(0), (QStringList{"About Rirazovar", "—", "Check for Updates… (disabled)", "Pricing…",
                                       "Install Updates Automatically (disabled)", "Language \u25B8", "—", "Quit [Ctrl+Q]"}));
    QCOMPARE(menus.at(1),
             (QStringList{"New Project… [Ctrl+N]", "Open Recent \u25B8 (disabled)", "Open Project Folder… [Ctrl+O]"}));
    QCOMPARE(menus.at(2), (QStringList{"Undo [Ctrl+Z]", "Redo [Ctrl+Shift+Z]"}));
    QCOMPARE(menus.at(3), (QStringList{"Reload Project [Ctrl+R]"}));
    QCOMPARE(menus.at(4), (QStringList{"How Rirazovar Works…", "Send Feedback…", "Report a Problem…", "—",
                                       "Terms of Sale", "Privacy", "Withdraw from a Purchase…", "Company Details"}));
    // The first menu and the About item follow the application's name.
    QCOMPARE(titles.front(), appName());
    QCOMPARE(menus.at(0).front(), "About " + appName());

    // In another language.
    installInterfaceLanguage("de");
    QMainWindow german;
    MenuCommands commands(*studio_, *german.menuBar());
    QCOMPARE(german.menuBar()->actions().at(1)->text(), QString("Datei"));
    QCOMPARE(menuTexts(*german.menuBar()->actions().at(0)->menu()).front(), QString("Über Rirazovar"));
}

void MenuCommandsTest::theCommandsAskTheModel()
{
    QMenu* application = window_->menuBar()->actions().at(0)->menu();
    QMenu* file = window_->menuBar()->actions().at(1)->menu();
    QMenu* help = window_->menuBar()->actions().at(4)->menu();
    menuItem(*application, "Pricing…")->trigger();
    QVERIFY(studio_->showingPricing());
    menuItem(*help, "How Rirazovar Works…")->trigger();
    QVERIFY(studio_->showingHelp());
    menuItem(*help, "Report a Problem…")->trigger();
    QVERIFY(studio_->reportingProblem());

    int asked = 0;
    studio_->openPanel = [&asked]() -> std::optional<std::filesystem::path> {
        ++asked;
        return std::nullopt;
    };
    menuItem(*file, "Open Project Folder…")->trigger();
    QCOMPARE(asked, 1);
    const auto project = testing::makeProject(elsewhere_ / "anna", "Anna");
    studio_->openRecent(project);
    menuItem(*file, "New Project…")->trigger();
    QCOMPARE(studio_->phase(), StudioModel::Phase::noProject);
    QCOMPARE(studio_->returnProject(), project);
    // Without an update feed there is nothing to check.
    menuItem(*application, "Check for Updates…")->trigger();
}

void MenuCommandsTest::theAboutPanelNamesTheApplicationAndItsFonts()
{
    showWindow();
    commands_->showAboutPanel();
    AboutPanel* panel = commands_->aboutPanel();
    QVERIFY(panel != nullptr);
    QVERIFY(QTest::qWaitForWindowExposed(panel));
    QCOMPARE(panel->windowTitle(), QString("About Rirazovar"));
    QCOMPARE(panel->nameLabel()->text(), appName());
    QCOMPARE(panel->versionLabel()->text(), QString("Version ") + AboutPanel::version());
    QVERIFY(!AboutPanel::version().isEmpty());
    QLabel* credits = panel->creditsLabel();
    QCOMPARE(credits->text(), QString("Fraunces, Inter, Archivo Black and Playfair Display: SIL Open Font License."));
    // Small, secondary and centred.
    QVERIFY(QFontInfo(credits->font()).pixelSize() < QFontInfo(panel->nameLabel()->font()).pixelSize());
    QVERIFY(QFontInfo(credits->font()).pixelSize() < QFontInfo(QApplication::font()).pixelSize() + 1);
    QCOMPARE(credits->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    QCOMPARE(credits->palette().color(QPalette::WindowText), StudioPalette::secondaryInk.resolved());
    testing::saveScreenshot(*panel, "about-panel");

    // Asked again: the same panel comes forward.
    commands_->showAboutPanel();
    QCOMPARE(commands_->aboutPanel(), panel);
    panel->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(commands_->aboutPanel(), nullptr);
}

void MenuCommandsTest::theLegalPagesOpenInTheBrowser()
{
    UrlCatcher browser;
    QDesktopServices::setUrlHandler("https", &browser, "open");
    installInterfaceLanguage("de");
    QMainWindow german;
    MenuCommands commands(*studio_, *german.menuBar());
    QMenu* help = german.menuBar()->actions().at(4)->menu();
    const int legal = static_cast<int>(help->actions().size()) - 4;
    for (int index = legal; index < help->actions().size(); ++index)
        help->actions().at(index)->trigger();
    QDesktopServices::unsetUrlHandler("https");
    const QString site = "https://" + Purchases::websiteHost();
    QCOMPARE(browser.urls, (QList<QUrl>{QUrl(site + "/de/agb/"), QUrl(site + "/de/datenschutz/"),
                                        QUrl(site + "/de/widerruf/"), QUrl(site + "/de/impressum/")}));
}

void MenuCommandsTest::undoAndRedoGoToTheTextBeingTyped()
{
    showWindow();
    auto* field = new QWidget;
    auto* column = new QVBoxLayout(field);
    auto* line = new QLineEdit;
    auto* text = new QTextEdit;
    auto* plain = new QPlainTextEdit;
    auto* spin = new QSpinBox;
    spin->setRange(0, 100000);
    auto* combo = new QComboBox;
    combo->setEditable(true);
    for (QWidget* editor : std::initializer_list<QWidget*>{line, text, plain, spin, combo})
        column->addWidget(editor);
    window_->setCentralWidget(field);
    QVERIFY(QTest::qWaitForWindowActive(window_.get()));

    const struct {
        const char* name;
        QWidget* editor;
        std::function<QString()> contents;
    } cases[] = {
        {"line edit", line, [line] { return line->text(); }},
        {"text edit", text, [text] { return text->toPlainText(); }},
        {"plain text edit", plain, [plain] { return plain->toPlainText(); }},
        {"spin box", spin, [spin] { return spin->text(); }},
        {"combo box", combo, [combo] { return combo->currentText(); }},
    };
    for (const auto& c : cases) {
        c.editor->setFocus();
        QTRY_VERIFY2(QApplication::focusWidget() == c.editor || c.editor->isAncestorOf(QApplication::focusWidget()), c.name);
        const QString before = c.contents();
        QTest::keyClicks(QApplication::focusWidget(), "42");
        QVERIFY2(c.contents() != before, c.name);
        const QString typed = c.contents();
        commands_->undo();
        QVERIFY2(c.contents() == before, c.name);
        commands_->redo();
        QVERIFY2(c.contents() == typed, c.name);
    }
}

void MenuCommandsTest::undoWithoutAProjectDoesNothing()
{
    showWindow();
    QSignalSpy phases(studio_.get(), &StudioModel::phaseChanged);
    commands_->undo();
    commands_->redo();
    commands_->reloadProject();
    QCOMPARE(phases.count(), 0);
    QCOMPARE(studio_->session(), nullptr);
}

void MenuCommandsTest::undoRunsThePostersUndoOnlyWhenItCan()
{
    showWindow();
    const auto project = testing::makeProject(elsewhere_ / "anna", "Anna");
    testing::writeLayout(project, "run-2", "run-1");
    studio_->openRecent(project);
    StudioSession* session = studio_->session();
    RecordedActions recorded;
    session->runAction = recorded.call();

    // A layout made from an earlier one, and no edit running: the poster's undo, once.
    commands_->undo();
    QTRY_COMPARE(recorded.count(), qsizetype(1));
    QCOMPARE(recorded.names.front(), QString("undo"));
    QTRY_VERIFY(!session->job().busy);

    // A busy job: nothing.
    StudioSession::Job busy = session->job();
    busy.busy = true;
    session->setJob(busy);
    commands_->undo();
    busy.busy = false;
    session->setJob(busy);

    // Typing in a field: the typing, never the poster.
    auto* line = new QLineEdit;
    window_->setCentralWidget(line);
    line->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), line);
    QTest::keyClicks(line, "Anna");
    commands_->undo();
    QCOMPARE(line->text(), QString());
    line->clearFocus();
    window_->setFocus();

    // A layout without a parent: nothing.
    testing::writeLayout(project, "run-1");
    commands_->reloadProject();
    QVERIFY(!session->hasParentLayout());
    commands_->undo();
    QTest::qWait(50);
    QCOMPARE(recorded.count(), qsizetype(1));
}

void MenuCommandsTest::reloadReadsTheOpenProjectAgain()
{
    const auto project = testing::makeProject(elsewhere_ / "anna", "Anna");
    testing::writeLayout(project, "run-1");
    studio_->openRecent(project);
    StudioSession* session = studio_->session();
    QVERIFY(!session->hasParentLayout());
    testing::writeLayout(project, "run-2", "run-1");
    QVERIFY(!session->hasParentLayout());
    QMenu* view = window_->menuBar()->actions().at(3)->menu();
    menuItem(*view, "Reload Project")->trigger();
    QVERIFY(session->hasParentLayout());
    QCOMPARE(studio_->session(), session);
}

RIRAZOVAR_QT_TEST(MenuCommandsTest)

}  // namespace rirazovar

#include "menu_commands_test.moc"
