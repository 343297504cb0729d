// The show window over a package and the video window over a clip, on a real (virtual) display: the
// page loads through the show's scheme with the player's style, comes back after its renderer ends, and
// goes when the window closes; the video plays and pauses when its window closes. The offscreen run of
// the program skips them.
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <csignal>
#include <sys/types.h>

#include "player/player_window.h"
#include "player/tv_buttons.h"
#include "player/verero_window.h"
#include "player/video_window.h"
#include "show-support/show_web_engine.h"
#include "tests/support/app/page_script.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using testing::evaluate;

namespace {

// The web engine is prepared for the show as the program prepares it, before its QApplication exists.
[[maybe_unused]] const bool prepared = (prepareShowWebEngine(), true);

bool hasDisplay() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// A picture of the window as the display shows it (the web view and the video draw on their own).
void savePicture(QWidget& window, const QString& name)
{
    QTest::qWait(300);
    const QPixmap picture = window.screen()->grabWindow(window.winId());
    const auto file = testing::saveScreenshot(window, name);
    picture.save(QString::fromStdString(file.string()));
}

}  // namespace

class PlayerWebTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!hasDisplay())
            QSKIP("needs a display: runs under xvfb-run as player_web");
    }

    void theShowWindowPlaysThePackage()
    {
        const testing::TemporaryFolder folder;
        const testing::ShowPackageFixture fixture(folder.path());
        const testing::ShowAppFolder app;
        VereroWindow::webFolder() = [&] { return app.web(); };
        std::vector<QUrl> opened;
        VereroWindow::opener() = [&](const QUrl& url) { opened.push_back(url); };

        PlayerWindow* window = VereroWindow::makeWindow(fixture.package, "Test show");
        QCOMPARE(window->windowTitle(), QString("Test show"));
        QCOMPARE(window->size(), QSize(1280, 760));
        auto* view = window->findChild<QWebEngineView*>("showView");
        QVERIFY(view != nullptr);
        QWebEnginePage* page = view->page();
        QCOMPARE(VereroWindow::windowDelegates().count(window), std::size_t(1));
        QSignalSpy loaded(page, &QWebEnginePage::loadFinished);
        window->show();
        QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
        QCOMPARE(loaded.first().first().toBool(), true);
        QCOMPARE(page->url().path(), QString("/show"));

        // The player's style hides the links back to the studio and keeps the wordmark from the pointer.
        QVERIFY(QTest::qWaitFor([&] { return evaluate(*page, "document.querySelectorAll('style').length").toInt() > 0; }, 5000));
        QCOMPARE(evaluate(*page, "const a=document.createElement('a');a.className='studio-link';a.textContent='Studio';"
                                 "document.body.appendChild(a);getComputedStyle(a).display")
                     .toString(),
                 QString("none"));
        QCOMPARE(evaluate(*page, "const w=document.createElement('div');w.className='wordmark';document.body.appendChild(w);"
                                 "getComputedStyle(w).pointerEvents")
                     .toString(),
                 QString("none"));
        // A script's way to another page of the show, or to the web, goes nowhere.
        evaluate(*page, "location.href='studio://show/api/show/manifest'");
        evaluate(*page, "window.open('https://www.example.com/new')");
        QTest::qWait(500);
        QCOMPARE(page->url().path(), QString("/show"));
        QCOMPARE(opened, std::vector<QUrl>{QUrl("https://www.example.com/new")});

        auto* buttons = window->findChild<TVButtons*>();
        QVERIFY(buttons != nullptr && buttons->isVisible());
        QVERIFY(buttons->geometry().right() < window->width() && buttons->y() == 8);
        buttons->setScreens(2);
        savePicture(*window, "player-show-window");

        // The renderer ends: the page comes back in the same window.
        loaded.clear();
        const qint64 renderer = page->renderProcessPid();
        QVERIFY(renderer > 0);
        ::kill(static_cast<pid_t>(renderer), SIGKILL);
        QVERIFY(loaded.wait(30000) || !loaded.isEmpty());
        QCOMPARE(view->page(), page);
        QCOMPARE(page->url().path(), QString("/show"));

        // Closing stops the page and lets the delegate go.
        window->close();
        QCOMPARE(VereroWindow::windowDelegates().count(window), std::size_t(0));
        QVERIFY(window->findChild<QWebEngineView*>() == nullptr);
        delete window;
        VereroWindow::webFolder() = [] { return playerResourcesFolder() / "web"; };
        VereroWindow::opener() = [](const QUrl&) {};
    }

    void showOnTVMovesTheWindowFullScreenAgain()
    {
        PlayerWindow window;
        window.resize(400, 300);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.showFullScreen();
        QTRY_VERIFY(window.isFullScreen());
        TVButtons::moveToOtherDisplay(&window);
        // With one screen the show stays on it: out of full screen into its available area, then full
        // screen again a moment later.
        QVERIFY(!window.isFullScreen());
        QCOMPARE(window.geometry(), QGuiApplication::primaryScreen()->availableGeometry());
        QTest::qWait(TVButtons::fullScreenDelayMilliseconds / 2);
        QVERIFY(!window.isFullScreen());
        QTRY_VERIFY(window.isFullScreen());
    }

    void theVideoWindowPlaysAndPausesOnClose()
    {
        const testing::TemporaryFolder folder;
        testing::Clip clip;
        clip.seconds = 3.0;
        clip.width = 640;
        clip.height = 360;
        testing::writeClip(folder / "Trip.mp4", clip);
        std::unique_ptr<PlayerWindow> window(makeVideoWindow(QUrl::fromLocalFile(QString::fromStdString((folder / "Trip.mp4").string()))));
        QCOMPARE(window->windowTitle(), QString("Trip"));
        QCOMPARE(window->size(), QSize(1280, 720));
        auto* player = window->findChild<QMediaPlayer*>();
        QVERIFY(player != nullptr);
        window->show();
        QVERIFY(QTest::qWaitFor([&] { return player->position() > 200; }, 15000));
        QCOMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        QVERIFY(window->findChild<QWidget*>("videoControls")->isVisible());
        player->pause();
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PausedState);
        QTest::qWait(300);
        player->setPosition(1000);
        QTRY_COMPARE(window->findChild<QLabel*>("times")->text(), QString("0:01 / 0:03"));
        savePicture(*window, "player-video-window");
        player->play();
        QTRY_COMPARE(player->playbackState(), QMediaPlayer::PlayingState);
        window->close();
        QCOMPARE(player->playbackState(), QMediaPlayer::PausedState);
    }
};
RIRAZOVAR_QT_TEST(PlayerWebTest)

}  // namespace rirazovar

#include "player_web_test.moc"
