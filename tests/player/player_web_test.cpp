// The show window over a package and the video window over a clip, on a real (virtual) display: the
// page loads through the show's scheme with the player's style, comes back after its renderer ends, and
// goes when the window closes; the video plays and pauses when its window closes, and says so when it
// cannot be played, or not to its end. The offscreen run of the program skips them.
#include <QApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QMediaPlayer>
#include <QScreen>
#include <QSignalSpy>
#include <QSlider>
#include <QTest>
#include <QToolButton>
#include <QWebEnginePage>
#include <QWebEngineView>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <thread>
#include <unistd.h>

#include "player/player_window.h"
#include "player/tv_buttons.h"
#include "player/verero_app.h"
#include "player/verero_window.h"
#include "player/video_window.h"
#include "show-support/show_scheme_handler.h"
#include "show-support/show_web_engine.h"
#include "show-support/video_backend.h"
#include "tests/support/app/page_script.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/screenshots.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/show_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

using testing::evaluate;

namespace {

// The web engine is prepared for the show, and the media framework chosen, as the program does before its
// QApplication exists.
[[maybe_unused]] const bool prepared = (prepareShowWebEngine(), chooseVideoBackend(), true);

bool webDisplayReachable() { return QGuiApplication::platformName() != QLatin1String("offscreen"); }

// A picture of the window as the display shows it (the web view and the video draw on their own).
void savePicture(QWidget& window, const QString& name)
{
    QTest::qWait(300);
    const QPixmap picture = window.screen()->grabWindow(window.winId());
    const auto file = testing::saveScreenshot(window, name);
    picture.save(QString::fromStdString(file.string()));
}

// Opens the video in a window of its own in English, German and French: whether each says why it stops,
// with the headline in its language, and a picture of each (<name>-<language>).
bool saysInEachLanguage(const std::filesystem::path& file, QString (*headline)(), const QString& name)
{
    bool said = true;
    for (const char* language : {"en", "de", "fr"}) {
        ShowSchemeHandler::preferredLocalizations = [language] { return QStringList{language}; };
        installPlayerLanguage();
        std::unique_ptr<PlayerWindow> window(makeVideoWindow(QUrl::fromLocalFile(QString::fromStdString(file.string()))));
        window->show();
        auto* notice = window->findChild<QWidget*>("unplayable");
        said = QTest::qWaitFor([&] { return notice->isVisible(); }, 60000) &&
               notice->findChild<QLabel*>("headline")->text() == headline() && said;
        savePicture(*window, QString("%1-%2").arg(name, language));
        window->close();
    }
    ShowSchemeHandler::preferredLocalizations = [] { return QStringList{"en"}; };
    installPlayerLanguage();
    return said;
}

}  // namespace

class PlayerWebTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!webDisplayReachable())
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
        // The show page at the show's own address, as the application's show window loads it.
        QCOMPARE(page->url(), ShowSchemeHandler::showURL());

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
        QCOMPARE(page->url(), ShowSchemeHandler::showURL());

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

    void theTVButtonsFloatTopRightClearOfThePagesControls()
    {
        // The show web application this build assembles, over a package, in the languages the player speaks.
        const testing::TemporaryFolder folder;
        const testing::ShowPackageFixture fixture(folder.path());
        for (const char* language : {"en", "de", "fr"}) {
            ShowSchemeHandler::preferredLocalizations = [language] { return QStringList{language}; };
            installPlayerLanguage();
            std::unique_ptr<PlayerWindow> window(VereroWindow::makeWindow(fixture.package, "Test show"));
            auto* view = window->findChild<QWebEngineView*>("showView");
            auto* buttons = window->findChild<TVButtons*>();
            QVERIFY(view != nullptr && buttons != nullptr);
            window->show();
            QVERIFY(QTest::qWaitFor([&] { return evaluate(*view->page(), "!document.getElementById('controls').hidden").toBool(); }, 30000));
            // The show's own address, the one the application's show window loads too: the page is not told
            // of the capsule, and keeps its controls clear of it all the same.
            QCOMPARE(view->page()->url(), ShowSchemeHandler::showURL());
            for (const int screens : {1, 2}) {
                const QString where = QString("%1, %2 screens").arg(language).arg(screens);
                buttons->setScreens(screens);
                QTest::qWait(100);
                // The capsule: in the top-right corner, 14 points in from the right edge and 8 down.
                const QRect capsule(buttons->mapTo(window.get(), QPoint(0, 0)), buttons->size());
                QVERIFY2(capsule.x() + capsule.width() == window->width() - VereroWindow::buttonsInset && capsule.y() == 8,
                         qPrintable(QString("%1: the capsule lies at %2, %3 (%4 wide) in a window %5 wide")
                                        .arg(where).arg(capsule.x()).arg(capsule.y()).arg(capsule.width()).arg(window->width())));
                // The pointer keeps moving over the page, so that the controls stay in sight for the picture.
                evaluate(*view->page(), "window.moving = setInterval(() => document.dispatchEvent(new PointerEvent('pointermove')), 500)");
                QTRY_VERIFY_WITH_TIMEOUT(
                    evaluate(*view->page(), "getComputedStyle(document.getElementById('controls')).opacity").toDouble() == 1.0, 20000);
                const QVariantList controls = evaluate(*view->page(), "[...document.querySelectorAll('#controls .control')].map(c => {"
                                                                      "const r = c.getBoundingClientRect(); return [r.x, r.y, r.width, r.height]; })")
                                                  .toList();
                QCOMPARE(controls.size(), 2);
                for (const QVariant& control : controls) {
                    const QVariantList box = control.toList();
                    const QRect onPage = QRectF(box[0].toDouble(), box[1].toDouble(), box[2].toDouble(), box[3].toDouble()).toAlignedRect();
                    const QRect inWindow(view->mapTo(window.get(), onPage.topLeft()), onPage.size());
                    QVERIFY2(!capsule.intersects(inWindow), qPrintable(where + ": the capsule covers a control of the page"));
                    QVERIFY2(window->rect().contains(inWindow), qPrintable(where + ": a control of the page is out of the window"));
                }
                savePicture(*window, QString("player-show-controls-%1-screens-%2").arg(screens).arg(language));
                evaluate(*view->page(), "clearInterval(window.moving)");
            }
            window->close();
        }
        ShowSchemeHandler::preferredLocalizations = [] { return QStringList{"en"}; };
        installPlayerLanguage();
    }

    void aVideoThatCannotBePlayedSaysSo()
    {
        const testing::TemporaryFolder folder;
        testing::Clip clip;
        clip.seconds = 3.0;
        testing::writeClip(folder / "Good.mp4", clip);
        const std::vector<std::uint8_t> good = testing::clipBytes(clip);
        // A good video plays on beside them all.
        std::unique_ptr<PlayerWindow> playing(makeVideoWindow(QUrl::fromLocalFile(QString::fromStdString((folder / "Good.mp4").string()))));
        playing->show();
        auto* player = playing->findChild<QMediaPlayer*>();
        // The media framework may begin its load again (after 8 s, then 16 s) on busy cores.
        QVERIFY(QTest::qWaitFor([&] { return player->position() > 100; }, 90000));

        std::vector<std::uint8_t> badHeader = good;
        std::fill_n(badHeader.begin(), 64, std::uint8_t{0x5a});
        const struct {
            const char* name;
            std::vector<std::uint8_t> bytes;
        } cases[] = {
            {"garbage", std::vector<std::uint8_t>(4096, 0xa7)},
            {"empty", {}},
            {"truncated", std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 3))},
            {"bad header", badHeader},
        };
        // The media framework at times never starts on a file at all, and the window begins its load again:
        // each file is opened a few times over to meet that.
        for (int opening = 0; opening < 3; ++opening)
            for (const auto& c : cases) {
                const auto file = folder / (std::string(c.name) + ".mp4");
                testing::writeBytes(file, c.bytes);
                std::unique_ptr<PlayerWindow> window(makeVideoWindow(QUrl::fromLocalFile(QString::fromStdString(file.string()))));
                window->show();
                auto* unplayable = window->findChild<QWidget*>("unplayable");
                QVERIFY2(unplayable != nullptr, c.name);
                QVERIFY2(QTest::qWaitFor([&] { return unplayable->isVisible(); }, 60000), c.name);
                QCOMPARE(unplayable->findChild<QLabel*>("headline")->text(), QString("This video can’t be played"));
                QCOMPARE(unplayable->findChild<QLabel*>("reason")->text(), QString("The file is damaged, or it is not a video."));
                QVERIFY2(window->isVisible(), c.name);
                QVERIFY2(window->findChild<QWidget*>("videoControls") == nullptr || !window->findChild<QWidget*>("videoControls")->isVisible(), c.name);
                if (opening == 0 && QString(c.name) == "garbage")
                    QVERIFY(saysInEachLanguage(file, unplayableVideoHeadline, "player-video-unplayable"));
                window->close();
            }
        QVERIFY(playing->isVisible());
        QCOMPARE(player->error(), QMediaPlayer::NoError);
        QVERIFY(!playing->findChild<QWidget*>("unplayable")->isVisible());
        playing->close();
    }

    void aVideoThatStopsBeforeItsEndSaysSo()
    {
        const testing::TemporaryFolder folder;
        // A show's video as the application exports it: HEVC with its music, the index first.
        testing::Clip clip;
        clip.seconds = 6.0;
        clip.codec = testing::Clip::Codec::hevc;
        clip.audio = true;
        clip.indexFirst = true;
        const std::vector<std::uint8_t> whole = testing::clipBytes(clip);
        testing::writeBytes(folder / "Whole.mp4", whole);
        QVERIFY(testing::readClip(folder / "Whole.mp4").indexFirst);
        const struct {
            const char* name;
            std::vector<std::uint8_t> bytes;
            bool movedToTheEnd;  // the user drags the position to the very end while it plays
            bool unfinished;
        } cases[] = {
            {"cut after its index", std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)),
             false, true},
            {"whole", whole, false, false},
            {"whole, moved to its end", whole, true, false},
        };
        for (const auto& c : cases) {
            const auto file = folder / "Video.mp4";
            testing::writeBytes(file, c.bytes);
            std::unique_ptr<PlayerWindow> window(makeVideoWindow(QUrl::fromLocalFile(QString::fromStdString(file.string()))));
            window->show();
            auto* player = window->findChild<QMediaPlayer*>();
            auto* notice = window->findChild<QWidget*>("unplayable");
            // It plays at first, whole or cut: its index names its whole length.
            QVERIFY2(QTest::qWaitFor([&] { return player->position() > 200; }, 60000), c.name);
            QCOMPARE(player->duration(), qint64{6000});
            if (c.movedToTheEnd) {
                auto* position = window->findChild<QSlider*>("position");
                position->setSliderDown(true);
                position->setSliderPosition(position->maximum());
                position->setSliderDown(false);
            }
            QVERIFY2(QTest::qWaitFor([&] { return player->mediaStatus() == QMediaPlayer::EndOfMedia || notice->isVisible(); }, 60000), c.name);
            QTest::qWait(300);
            QCOMPARE(notice->isVisible(), c.unfinished);
            if (c.unfinished) {
                QCOMPARE(notice->findChild<QLabel*>("headline")->text(), QString("This video can’t be played to its end"));
                QCOMPARE(notice->findChild<QLabel*>("reason")->text(), QString("The file is incomplete or damaged."));
                QVERIFY(window->findChild<QWidget*>("videoControls") == nullptr || !window->findChild<QWidget*>("videoControls")->isVisible());
            }
            window->close();
        }

        // As the user reads it.
        const auto cut = folder / "Video.mp4";
        testing::writeBytes(cut, std::vector<std::uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(whole.size() / 2)));
        QVERIFY(saysInEachLanguage(cut, unfinishedVideoHeadline, "player-video-unfinished"));
    }

    void aFIFOOrAFolderHandedOverIsNeverOpened()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        QVERIFY(::mkfifo((folder / "show.mp4").c_str(), 0600) == 0);
        std::filesystem::create_directory(folder / "Clips.mp4");
        // Should anything wait on the FIFO for a writer, one comes after a while, and the wait shows.
        std::thread writer([fifo = folder / "show.mp4"] {
            std::this_thread::sleep_for(std::chrono::seconds(8));
            const int descriptor = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (descriptor >= 0)
                ::close(descriptor);
        });
        QElapsedTimer clock;
        clock.start();
        // The desktop's open request.
        PlayerDelegate::open({QUrl::fromLocalFile(QString::fromStdString((folder / "show.mp4").string())),
                              QUrl::fromLocalFile(QString::fromStdString((folder / "Clips.mp4").string()))});
        QVERIFY2(clock.elapsed() < 3000, qPrintable(QString("%1 ms").arg(clock.elapsed())));
        writer.join();
        QCOMPARE(openWindows().size(), std::size_t(2));
        for (const OpenWindow& open : std::vector<OpenWindow>(openWindows())) {
            auto* notice = open.window->findChild<QWidget*>("unplayable");
            QVERIFY(notice != nullptr && notice->isVisible());
            QVERIFY(open.window->findChild<QMediaPlayer*>()->source().isEmpty());
            open.window->close();
        }
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    void asRootWithTheSandboxOnTheShowWindowSaysWhy()
    {
        if (::getuid() != 0)
            QSKIP("the web engine's sandbox refuses only the root user");
        const QByteArray sandbox = qgetenv("QTWEBENGINE_DISABLE_SANDBOX");
        qunsetenv("QTWEBENGINE_DISABLE_SANDBOX");
        QVERIFY(!showWebEngineCanStart());
        for (const char* language : {"en", "de", "fr"}) {
            ShowSchemeHandler::preferredLocalizations = [language] { return QStringList{language}; };
            installPlayerLanguage();
            std::unique_ptr<PlayerWindow> window(VereroWindow::makeWindow("/nowhere/Show.plendeck", "Root show"));
            QVERIFY(window->findChild<QWebEngineView*>() == nullptr);
            QVERIFY(VereroWindow::windowDelegates().count(window.get()) == 0);
            auto* notice = window->findChild<QWidget*>("showUnavailable");
            QVERIFY(notice != nullptr);
            if (QString(language) == "en") {
                QCOMPARE(notice->findChild<QLabel*>("headline")->text(), QString("The show can’t start"));
                QCOMPARE(notice->findChild<QLabel*>("reason")->text(),
                         QString("Its web view does not run as the root user. Start the program as another user."));
            }
            window->show();
            QVERIFY(QTest::qWaitForWindowExposed(window.get()));
            savePicture(*window, QString("player-show-unavailable-%1").arg(language));
            window->close();
        }
        qputenv("QTWEBENGINE_DISABLE_SANDBOX", sandbox);
        ShowSchemeHandler::preferredLocalizations = [] { return QStringList{"en"}; };
        installPlayerLanguage();
    }

    void theVideoWindowPlaysAndPausesOnClose()
    {
        const testing::TemporaryFolder folder;
        testing::Clip clip;
        clip.seconds = 3.0;
        clip.width = 640;
        clip.height = 360;
        // A show's video: HEVC with its music.
        clip.codec = testing::Clip::Codec::hevc;
        clip.audio = true;
        testing::writeClip(folder / "Trip.mp4", clip);
        std::unique_ptr<PlayerWindow> window(makeVideoWindow(QUrl::fromLocalFile(QString::fromStdString((folder / "Trip.mp4").string()))));
        QCOMPARE(window->windowTitle(), QString("Trip"));
        QCOMPARE(window->size(), QSize(1280, 720));
        auto* player = window->findChild<QMediaPlayer*>();
        QVERIFY(player != nullptr);
        window->show();
        // A load the media framework never starts is begun again after a while.
        QVERIFY2(QTest::qWaitFor([&] { return player->position() > 200; }, 60000),
                 qPrintable(QString("status %1, state %2, error %3").arg(player->mediaStatus()).arg(player->playbackState()).arg(player->errorString())));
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
