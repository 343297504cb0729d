// The show window: its navigation policy, the reload limit and the music chooser as tables, and the
// window itself in the browser: one per project, one saved frame for all, links kept out of it, the
// music chooser, the way back to the studio, a new server after a close, and an ended renderer.
#include "app/shows/show_window.h"

#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QTimer>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <QWindow>
#include <csignal>
#include <vector>

#include "app/base/app_folders.h"
#include "app/base/app_settings.h"
#include "app/base/interface_language.h"
#include "engine/shows/show_server.h"
#include "show-support/show_web_engine.h"
#include "tests/app/shows/show_web_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;
using Decision = ShowWindow::Decision;
namespace fs = std::filesystem;

namespace {

// The web engine learns the show's scheme before the program's QApplication exists.
[[maybe_unused]] const bool prepared = (prepareShowWebEngine(), true);

const char* name(Decision decision)
{
    switch (decision) {
    case Decision::allow: return "allow";
    case Decision::cancel: return "cancel";
    case Decision::openInBrowser: return "openInBrowser";
    case Decision::close: return "close";
    }
    return "?";
}

// The addresses the opener was given while the test ran.
struct RecordedOpener {
    ShowWindow::Opener saved = ShowWindow::opener();
    std::vector<QUrl> opened;
    RecordedOpener()
    {
        ShowWindow::opener() = [this](const QUrl& url) { opened.push_back(url); };
    }
    ~RecordedOpener() { ShowWindow::opener() = saved; }
};

int webViews()
{
    int count = 0;
    for (QWidget* widget : QApplication::allWidgets())
        count += qobject_cast<QWebEngineView*>(widget) != nullptr ? 1 : 0;
    return count;
}

}  // namespace

class ShowWindowTest : public QObject {
    Q_OBJECT
private slots:
    // The chooser's texts are read in English, whatever a test before left installed.
    void init() { installInterfaceLanguage("en"); }
    void followsTheNavigationRules();
    void standardisesProjectFolders();
    void limitsReloadsToThreeAMinute();
    void choosesOneAudioFile();
};

void ShowWindowTest::followsTheNavigationRules()
{
    using Type = ShowWindow::Navigation;
    const struct {
        const char* url;
        Type type;
        bool main;
        Decision decision;
    } cases[] = {
        // 1. about, blob and data in any frame.
        {"about:blank", Type::other, true, Decision::allow},
        {"blob:studio://show/0c4a", Type::other, true, Decision::allow},
        {"data:text/html,<p>x", Type::clickedLink, false, Decision::allow},
        // 2. https in a frame (a map), never in the main frame.
        {"https://www.google.com/maps/embed", Type::other, false, Decision::allow},
        {"https://www.google.com/maps/embed", Type::other, true, Decision::cancel},
        // 3. Everything else of another scheme is refused; a clicked plain https link goes to the browser.
        {"https://example.com/about", Type::clickedLink, true, Decision::openInBrowser},
        {"https://example.com/about", Type::clickedLink, false, Decision::allow},
        {"https://example.com/about", Type::other, true, Decision::cancel},
        {"https://example.com/about", Type::other, true, Decision::cancel},
        {"http://example.com/about", Type::clickedLink, true, Decision::cancel},
        {"http://example.com/about", Type::clickedLink, false, Decision::cancel},
        {"https:///no-host", Type::clickedLink, true, Decision::cancel},
        {"file:///etc/passwd", Type::clickedLink, true, Decision::cancel},
        {"javascript:alert(1)", Type::clickedLink, true, Decision::cancel},
        {"", Type::other, true, Decision::cancel},
        {"studiox://show/show", Type::other, true, Decision::cancel},
        {"studi://show/show", Type::other, false, Decision::cancel},
        // 4. The show's own addresses in frames.
        {"studio://show/web/show.css", Type::other, false, Decision::allow},
        {"studio://show/api/show", Type::clickedLink, false, Decision::allow},
        // 5. The show page in the main frame, whatever its query; schemes reach the policy in lower case
        //    (as the web engine writes them).
        {"studio://show/show", Type::other, true, Decision::allow},
        {"studio://show/show?lang=nl&render=1&mode=classic", Type::other, true, Decision::allow},
        {"STUDIO://show/show", Type::other, true, Decision::allow},
        // 6. Any other address of the show in the main frame closes the window.
        {"studio://show/show/", Type::clickedLink, true, Decision::close},
        {"studio://show/", Type::clickedLink, true, Decision::close},
        {"studio://show/web/show.js", Type::other, true, Decision::close},
        {"studio://show/Show", Type::clickedLink, true, Decision::close},
    };
    for (const auto& c : cases) {
        const Decision decision = ShowWindow::policy(QUrl(QString::fromUtf8(c.url)), c.type, c.main);
        QVERIFY2(decision == c.decision, qPrintable(u"%1 (%2): %3, expected %4"_s.arg(c.url).arg(c.main ? "main" : "frame")
                                                        .arg(name(decision), name(c.decision))));
    }
}

void ShowWindowTest::standardisesProjectFolders()
{
    const struct {
        const char* given;
        const char* standardised;
    } cases[] = {
        {"/home/ann/Projects/Anna", "/home/ann/Projects/Anna"},
        {"/home/ann/Projects/Anna/", "/home/ann/Projects/Anna"},
        {"/home/ann/Projects/./Anna", "/home/ann/Projects/Anna"},
        {"/home/ann/Projects/Other/../Anna/.", "/home/ann/Projects/Anna"},
        {"/home/ann//Projects/Anna", "/home/ann/Projects/Anna"},
        {"/", "/"},
    };
    for (const auto& c : cases)
        QCOMPARE(ShowWindow::standardized(c.given), fs::path(c.standardised));
    QCOMPARE(ShowWindow::standardized("Anna"), fs::current_path() / "Anna");
}

void ShowWindowTest::limitsReloadsToThreeAMinute()
{
    using Clock = ReloadLimit::Clock;
    const Clock::time_point start{};
    const struct {
        const char* name;
        std::vector<std::chrono::seconds> times;
        std::vector<bool> allowed;
    } cases[] = {
        {"three at once", {0s, 0s, 0s, 0s}, {true, true, true, false}},
        {"the fourth within the minute", {0s, 10s, 20s, 59s}, {true, true, true, false}},
        {"the first has left the minute", {0s, 10s, 20s, 60s}, {true, true, true, true}},
        {"a refusal is not counted", {0s, 1s, 2s, 30s, 61s, 62s}, {true, true, true, false, true, true}},
        {"apart", {0s, 70s, 140s, 210s, 280s}, {true, true, true, true, true}},
    };
    for (const auto& c : cases) {
        ReloadLimit limit(ShowWindow::reloadsPerMinute, std::chrono::minutes(1));
        std::vector<bool> allowed;
        for (const auto time : c.times)
            allowed.push_back(limit.allow(start + time));
        QVERIFY2(allowed == c.allowed, c.name);
    }
}

void ShowWindowTest::choosesOneAudioFile()
{
    QWidget window;
    QFileDialog* dialog = ShowWindow::musicDialog(&window);
    QCOMPARE(dialog->parent(), &window);
    QCOMPARE(dialog->windowModality(), Qt::WindowModal);
    QCOMPARE(dialog->fileMode(), QFileDialog::ExistingFile);
    QCOMPARE(dialog->acceptMode(), QFileDialog::AcceptOpen);
    QCOMPARE(dialog->nameFilters().size(), 1);
    const QString filter = dialog->nameFilters().first();
    QVERIFY2(filter.startsWith(u"Audio files ("_s), qPrintable(filter));
    for (const char* pattern : {"*.mp3", "*.ogg", "*.flac", "*.wav", "*.m4a"})
        QVERIFY2(filter.contains(QLatin1String(pattern)), pattern);
    for (const char* pattern : {"*.jpg", "*.mp4", "*.txt"})
        QVERIFY2(!filter.split(u' ').contains(QLatin1String(pattern)), pattern);
}

// In the browser, under Xvfb.
class ShowWindowWebTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!testing::hasBrowserDisplay())
            QSKIP("Runs in the browser under Xvfb (the app_shows_show_window test).");
        installInterfaceLanguage("en");
        // The tests drive Qt's own file dialog.
        QCoreApplication::setAttribute(Qt::AA_DontUseNativeDialogs);
        home_ = std::make_unique<testing::TemporaryHome>();
    }
    void cleanup()
    {
        ShowWindow::closeAll();
        QTest::qWait(100);
        home_.reset();
    }

    void opensOneWindowPerProject();
    void givesEveryProjectTheSavedFrame();
    void sendsWebLinksToTheBrowser();
    void choosesAtMostOneMusicFile();
    void goesBackToTheStudioFromAnotherShowPage();
    void buildsANewServerAfterAClose();
    void reloadsAnEndedRendererThreeTimesAMinute();

private:
    // A window on a folder that holds no project: its page loads, and shows that the show failed.
    ShowWindow& openLoaded(const fs::path& project)
    {
        ShowWindow& window = ShowWindow::open(project);
        [&] { QVERIFY(testing::reaches(window.page(), u"failed"_s)); }();
        return window;
    }

    std::unique_ptr<testing::TemporaryHome> home_;
};

void ShowWindowWebTest::opensOneWindowPerProject()
{
    testing::TemporaryFolder folder;
    const fs::path project = folder / "Anna";
    fs::create_directories(project);
    ShowWindow& window = openLoaded(project / ".");
    QCOMPARE(window.project(), project);
    QVERIFY(window.window().isVisible());
    QCOMPARE(window.window().windowTitle(), u"Immersive video"_s);
    QCOMPARE(window.window().size(), QSize(ShowWindow::width, ShowWindow::height));
    QCOMPARE(window.page().url(), QUrl(u"studio://show/show?lang=en&scenes=classic"_s));

    // The same folder by other paths: the same window, brought forward, not loaded again.
    int loads = 0;
    connect(&window.page(), &QWebEnginePage::loadStarted, this, [&] { ++loads; });
    fs::create_directories(project / "sub");
    for (const fs::path& path : {project / "sub" / "..", fs::path(project.string() + "/"), project})
        QCOMPARE(&ShowWindow::open(path), &window);
    QTest::qWait(300);
    QCOMPARE(loads, 0);
    QCOMPARE(ShowWindow::openWindows().size(), std::size_t{1});
    QCOMPARE(webViews(), 1);
}

void ShowWindowWebTest::givesEveryProjectTheSavedFrame()
{
    testing::TemporaryFolder folder;
    QWidget placed;
    placed.setGeometry(60, 70, 900, 560);
    placed.show();
    QVERIFY(QTest::qWaitForWindowExposed(&placed));
    appSettings()->setValue(QLatin1String(ShowWindow::frameKey), placed.saveGeometry());
    const QRect frame = placed.geometry();
    placed.hide();

    ShowWindow& first = ShowWindow::open(folder / "A");
    ShowWindow& second = ShowWindow::open(folder / "B");
    QVERIFY(&first != &second);
    QCOMPARE(ShowWindow::openWindows().size(), std::size_t{2});
    QTRY_COMPARE(first.window().geometry(), frame);
    QTRY_COMPARE(second.window().geometry(), frame);

    // A window's frame is kept when it closes, for the next one.
    second.window().setGeometry(100, 90, 800, 500);
    QTRY_COMPARE(second.window().geometry(), QRect(100, 90, 800, 500));
    second.window().close();
    ShowWindow& third = ShowWindow::open(folder / "C");
    QTRY_COMPARE(third.window().geometry(), QRect(100, 90, 800, 500));
}

void ShowWindowWebTest::sendsWebLinksToTheBrowser()
{
    testing::TemporaryFolder folder;
    RecordedOpener opener;
    ShowWindow& window = openLoaded(folder.path());
    QWebEnginePage& page = window.page();
    const QUrl shown = page.url();
    const QString secure = u"https://127.0.0.1:%1/help"_s.arg(testing::closedPort());
    testing::evaluate(page, uR"(
        const link = (id, href, top, blank) => {
          const a = document.createElement('a');
          a.id = id; a.href = href; a.textContent = id;
          if (blank) a.target = '_blank';
          a.style.cssText = 'position:fixed;left:20px;width:200px;height:40px;display:block;z-index:9;background:#fff;top:' + top + 'px';
          document.body.appendChild(a);
        };
        link('secure', '%1', 20, false);
        link('plain', 'http://127.0.0.1:1/help', 80, false);
        link('blank', '%1?blank', 140, true);
        0)"_s.arg(secure));

    // A clicked https link opens in the browser and the show stays.
    testing::click(window.webView(), {60, 40});
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened, std::vector<QUrl>{QUrl(secure)}, 10000);
    // An http link opens nothing.
    testing::click(window.webView(), {60, 100});
    QTest::qWait(800);
    QCOMPARE(opener.opened.size(), std::size_t{1});
    // A link for a new window, and a script's window: the browser, never a view of ours.
    testing::click(window.webView(), {60, 160});
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), std::size_t{2}, 10000);
    QCOMPARE(opener.opened.back(), QUrl(secure + u"?blank"_s));
    testing::evaluate(page, u"window.open('%1?script'); window.open('http://127.0.0.1:1/plain'); 0"_s.arg(secure));
    QTRY_COMPARE_WITH_TIMEOUT(opener.opened.size(), std::size_t{3}, 10000);
    QTest::qWait(500);
    QCOMPARE(opener.opened.back(), QUrl(secure + u"?script"_s));
    QCOMPARE(opener.opened.size(), std::size_t{3});
    QCOMPARE(webViews(), 1);
    QCOMPARE(page.url(), shown);
    QCOMPARE(ShowWindow::find(folder.path()), &window);
}

void ShowWindowWebTest::choosesAtMostOneMusicFile()
{
    testing::TemporaryFolder folder;
    for (const char* name : {"one.mp3", "two.mp3"})
        testing::writeBytes(folder / name, std::string(64, 'a'));
    ShowWindow& window = openLoaded(folder / "project");
    QWebEnginePage& page = window.page();
    testing::evaluate(page, uR"(
        for (const [id, top, multiple] of [['single', 20, false], ['several', 80, true]]) {
          const input = document.createElement('input');
          input.type = 'file'; input.id = id; input.multiple = multiple;
          input.style.cssText = 'position:fixed;left:20px;width:240px;height:40px;z-index:9;top:' + top + 'px';
          document.body.appendChild(input);
        }
        0)"_s);

    const struct {
        const char* input;
        QPoint point;
        QString select;
        bool accept;
        QStringList chosen;
    } cases[] = {
        {"single", {60, 40}, {"one.mp3"}, true, {"one.mp3"}},
        {"several", {60, 100}, {"two.mp3"}, true, {"two.mp3"}},
        {"single", {60, 40}, {"two.mp3"}, false, {}},
    };
    for (const auto& c : cases) {
        testing::evaluate(page, u"document.getElementById('%1').value = ''; 0"_s.arg(c.input));
        bool answered = false;
        QWidget* parent = nullptr;
        Qt::WindowModality modality = Qt::NonModal;
        QFileDialog::FileMode mode = QFileDialog::AnyFile;
        QTimer driver;
        connect(&driver, &QTimer::timeout, this, [&] {
            // The chooser on screen (an earlier one may not be deleted yet).
            QFileDialog* dialog = nullptr;
            for (QFileDialog* child : window.window().findChildren<QFileDialog*>())
                if (child->isVisible())
                    dialog = child;
            if (dialog == nullptr || answered)
                return;
            answered = true;
            parent = dialog->parentWidget();
            modality = dialog->windowModality();
            mode = dialog->fileMode();
            // As a user types the name (selectFile() leaves nothing chosen while the folder is still read).
            dialog->setDirectory(QString::fromStdString(folder.path().string()));
            if (auto* name = dialog->findChild<QLineEdit*>(u"fileNameEdit"_s))
                name->setText(c.select);
            QDialog* asked = dialog;
            if (c.accept)
                asked->accept();
            else
                asked->reject();
        });
        driver.start(50);
        testing::click(window.webView(), c.point);
        QTRY_VERIFY_WITH_TIMEOUT(answered, 10000);
        // Over the show window, one file at most, whatever the input asked.
        QCOMPARE(parent, &window.window());
        QCOMPARE(modality, Qt::WindowModal);
        QCOMPARE(mode, QFileDialog::ExistingFile);
        QTest::qWait(500);
        const QStringList chosen =
            testing::evaluate(page, u"[...document.getElementById('%1').files].map(file => file.name)"_s.arg(c.input))
                .toStringList();
        QCOMPARE(chosen, c.chosen);
    }
}

void ShowWindowWebTest::goesBackToTheStudioFromAnotherShowPage()
{
    testing::TemporaryFolder folder;
    QWidget studio;
    studio.setWindowTitle(u"Studio"_s);
    studio.resize(400, 300);
    studio.show();
    QVERIFY(QTest::qWaitForWindowExposed(&studio));
    ShowWindow& window = openLoaded(folder.path());

    // The show page with other switches loads in the window.
    testing::evaluate(window.page(), u"location.href = '/show?lang=de&pace=9'; 0"_s);
    QTRY_COMPARE_WITH_TIMEOUT(window.page().url(), QUrl(u"studio://show/show?lang=de&pace=9"_s), 10000);
    QVERIFY(testing::reaches(window.page(), u"failed"_s));

    // Another page of the show closes the window and brings the studio forward.
    const QPointer<QWidget> shown = &window.window();
    testing::evaluate(window.page(), u"location.href = '/web/show.css'; 0"_s);
    QTRY_VERIFY_WITH_TIMEOUT(shown.isNull(), 10000);
    QCOMPARE(ShowWindow::find(folder.path()), nullptr);
    QTRY_COMPARE_WITH_TIMEOUT(QGuiApplication::focusWindow(), studio.windowHandle(), 5000);
}

void ShowWindowWebTest::buildsANewServerAfterAClose()
{
    testing::TemporaryFolder folder;
    ShowWindow& first = openLoaded(folder.path());
    const std::weak_ptr<const ShowServer> server = first.server();
    QCOMPARE(server.lock()->store().root(), folder.path());
    QCOMPARE(server.lock()->web(), bundleContentsURL() / "Resources/app/web");
    first.window().close();
    QCOMPARE(ShowWindow::find(folder.path()), nullptr);
    QTRY_VERIFY(server.expired());

    ShowWindow& second = ShowWindow::open(folder.path());
    QVERIFY(second.server() != nullptr);
    QVERIFY(testing::reaches(second.page(), u"failed"_s));
    QCOMPARE(ShowWindow::openWindows().size(), std::size_t{1});
}

void ShowWindowWebTest::reloadsAnEndedRendererThreeTimesAMinute()
{
    testing::TemporaryFolder folder;
    ShowWindow& window = openLoaded(folder.path());
    for (int round = 1; round <= 4; ++round) {
        const qint64 renderer = window.page().renderProcessPid();
        QVERIFY(renderer > 0);
        int loads = 0;
        const auto connection = connect(&window.page(), &QWebEnginePage::loadStarted, this, [&] { ++loads; });
        ::kill(static_cast<pid_t>(renderer), SIGKILL);
        if (round <= 3) {
            QTRY_COMPARE_WITH_TIMEOUT(window.reloads(), round, 10000);
            QVERIFY(testing::reaches(window.page(), u"failed"_s));
            QVERIFY(loads >= 1);
        } else {
            // The fourth within the minute: the view stays as the engine leaves it.
            QTest::qWait(1500);
            QCOMPARE(window.reloads(), 3);
            QCOMPARE(loads, 0);
        }
        disconnect(connection);
    }
}

RIRAZOVAR_QT_TEST(ShowWindowTest)
RIRAZOVAR_QT_TEST(ShowWindowWebTest)

}  // namespace rirazovar

#include "show_window_test.moc"
