// The player's roads for opening: the package beside it, its arguments, the open panel, the desktop's
// requests; the decision between a show and a video, the alert, one window per file, the titles, the
// recent documents; and the rules of the show window's navigation and of the TV buttons.
#include <QDir>
#include <QFile>
#include <QTest>
#include <sys/stat.h>

#include "engine/core/file_contents.h"
#include "player/keep_awake.h"
#include "player/recent_documents.h"
#include "player/tv_buttons.h"
#include "player/verero_window.h"
#include "player/video_window.h"
#include "tests/player/player_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/source_tree.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/programs.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::PlayerStandIns;
using testing::playableInfo;
using testing::writePackage;

namespace {

QUrl fileURL(const fs::path& path) { return QUrl::fromLocalFile(QString::fromStdString(path.string())); }

// The entries of the folder in the order the file system lists them.
std::vector<fs::path> listed(const fs::path& folder)
{
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder))
        entries.push_back(entry.path());
    return entries;
}

int recentEntries(const fs::path& list)
{
    if (!fs::exists(list))
        return 0;
    const std::string text = testing::readText(list);
    int count = 0;
    for (auto at = text.find("<bookmark "); at != std::string::npos; at = text.find("<bookmark ", at + 1))
        ++count;
    return count;
}

}  // namespace

class PlayerOpeningTest : public QObject {
    Q_OBJECT
private slots:
    void namesAndTitlesComeFromTheURL()
    {
        const struct {
            const char* path;
            const char* extension;
            const char* name;
        } cases[] = {
            {"/v/Trip.mp4", "mp4", "Trip"},
            {"/s/.old.plendeck", "plendeck", ".old"},
            {"/s/Show.plendeck/", "plendeck", "Show"},
            {"/s/a.b.plendeck", "plendeck", "a.b"},
            {"/s/.hidden", "", ".hidden"},
            {"/s/Show.PLENDECK", "PLENDECK", "Show"},
            {"/s/plain", "", "plain"},
        };
        for (const auto& c : cases) {
            QCOMPARE(pathExtension(QUrl::fromLocalFile(c.path)), QString(c.extension));
            QCOMPARE(fileNameWithoutExtension(QUrl::fromLocalFile(c.path)), QString(c.name));
        }
        const QUrl url = QUrl::fromLocalFile("/s/Wedding.plendeck");
        const struct {
            JSON info;
            const char* title;
        } titles[] = {
            {playableInfo({{"title", "Our day"}}), "Our day"},
            {playableInfo({{"title", ""}}), ""},
            {playableInfo({{"title", 5}}), "Wedding"},
            {playableInfo({{"title", JSON::object({{"en", "Our day"}})}}), "Wedding"},
            {playableInfo(), "Wedding"},
        };
        for (const auto& c : titles)
            QCOMPARE(showTitle(c.info, url), QString::fromUtf8(c.title));
    }

    // A package's title reaches the window without the control characters, line breaks and
    // bidirectional overrides its maker put in ("\u202Eevil" would read "live").
    void aPackagesTitleReachesTheWindowAsATextToBeShown()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        PlayerStandIns standIns;
        const auto package =
            writePackage(folder.path(), "Hostile.plendeck", playableInfo({{"title", "Our day\a\x1b]0;x\x07\r\n\u202Eevil\u2067"}}));
        openShowOrVideo(fileURL(package));
        QCOMPARE(standIns.made.size(), std::size_t(1));
        QCOMPARE(standIns.made[0].title, QString::fromUtf8("Our day  ]0;x    evil "));
    }

    void opensTheFirstPackageBesideThePlayer()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        PlayerStandIns standIns;
        writePackage(folder.path(), "Alpha.plendeck", playableInfo({{"title", "Alpha"}}));
        writePackage(folder.path(), "Beta.plendeck", playableInfo({{"title", "Beta"}}));
        writePackage(folder.path(), "Gamma.PLENDECK", playableInfo({{"title", "Gamma"}}));
        testing::writeBytes(folder / "movie.mp4", std::string("not a movie"));
        fs::path first;
        for (const auto& entry : listed(folder.path()))
            if (entry.extension() == ".plendeck") {
                first = entry;
                break;
            }

        PlayerDelegate::applicationDidFinishLaunching(folder.path(), {"ruvu-verero"});
        QCOMPARE(standIns.made.size(), std::size_t(1));
        QCOMPARE(standIns.made[0].kind, QString("show"));
        QCOMPARE(standIns.made[0].package, first);
        QCOMPARE(openWindows().size(), std::size_t(1));
        QCOMPARE(openWindows()[0].url, fileURL(first));
        QVERIFY(openWindows()[0].window->isVisible());
        QVERIFY(standIns.alerts.empty());
    }

    void opensAHiddenPackageAndAlertsForOneItCannotPlay()
    {
        const testing::TemporaryHome home;
        const struct {
            std::optional<JSON> info;
            bool opens;
        } cases[] = {
            {playableInfo(), true},
            {std::nullopt, false},
            {playableInfo({{"version", 2}}), false},
            {JSON::object({{"format", "plendock"}}), false},
        };
        for (const auto& c : cases) {
            const testing::TemporaryFolder folder;
            PlayerStandIns standIns;
            writePackage(folder.path(), ".old.plendeck", c.info);
            PlayerDelegate::applicationDidFinishLaunching(folder.path(), {"ruvu-verero"});
            QCOMPARE(standIns.made.size(), std::size_t(c.opens ? 1 : 0));
            QCOMPARE(openWindows().size(), std::size_t(c.opens ? 1 : 0));
            if (c.opens) {
                QCOMPARE(standIns.made[0].title, QString(".old"));
                QVERIFY(standIns.alerts.empty());
            } else {
                QCOMPARE(standIns.alerts.size(), std::size_t(1));
                QCOMPARE(standIns.alerts[0].first, QString("This show can’t be played"));
                QCOMPARE(standIns.alerts[0].second, QString("It was made by a newer Rirazovar, or it is incomplete. Update "
                                                             "the Ruvu Verero and try again."));
            }
        }
    }

    void opensPackagesNamedOnTheCommandLine()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder player, work;
        PlayerStandIns standIns;
        writePackage(work / "shows", "Trip.plendeck", playableInfo({{"title", "The trip"}}));
        writePackage(work.path(), "Other.plendeck", playableInfo());
        testing::writeBytes(work / "movie.mp4", std::string("m"));
        const QString before = QDir::currentPath();
        QDir::setCurrent(QString::fromStdString(work.path().string()));
        PlayerDelegate::applicationDidFinishLaunching(
            player.path(), {"ruvu-verero", "--gapplication-service", "movie.mp4", "shows/Trip.plendeck", "Other.PLENDECK",
                            QString::fromStdString((work / "Other.plendeck").string())});
        QDir::setCurrent(before);
        QCOMPARE(standIns.made.size(), std::size_t(2));
        QCOMPARE(standIns.made[0].package, fs::path(work / "shows/Trip.plendeck"));
        QCOMPARE(standIns.made[0].title, QString("The trip"));
        QCOMPARE(standIns.made[1].package, fs::path(work / "Other.plendeck"));
        QCOMPARE(standIns.made[1].title, QString("Other"));
    }

    void whatTheDesktopEntryHandsOverOpensAsARequest()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder player, work;
        PlayerStandIns standIns;
        const auto package = writePackage(work.path(), "Handed.plendeck", playableInfo({{"title", "Handed show"}}));
        testing::writeBytes(work / "Trip.mp4", std::string("m"));
        QVERIFY(::mkfifo((work / "show.mp4").c_str(), 0600) == 0);
        fs::create_directory(work / "Clips.mp4");

        // The entry's Exec line, expanded as a launcher that does not use D-Bus activation expands it.
        const QStringList arguments = testing::expandedDesktopExec(
            {QString::fromStdString((work / "Trip.mp4").string()), QString::fromStdString((work / "show.mp4").string()),
             QString::fromStdString(package.string()), QString::fromStdString((work / "Clips.mp4").string())});
        QCOMPARE(arguments.value(1), QString("--open"));
        PlayerDelegate::applicationDidFinishLaunching(player.path(), arguments);
        const struct {
            const char* kind;
            const char* title;
        } made[] = {{"video", "Trip"}, {"video", "show"}, {"show", "Handed show"}, {"video", "Clips"}};
        QCOMPARE(standIns.made.size(), std::size(made));
        for (std::size_t index = 0; index < std::size(made); ++index) {
            QCOMPARE(standIns.made[index].kind, QString(made[index].kind));
            QCOMPARE(standIns.made[index].title, QString(made[index].title));
        }
        QVERIFY(standIns.alerts.empty());

        // What a second start hands to the first: the packages named and the files handed over.
        const LaunchRequests requests = launchRequests(
            {"ruvu-verero", "--gapplication-service", "a.mp4", "b.plendeck", "--open", "c.mp4", "--open", "d.plendeck"},
            QString::fromStdString(work.path().string()));
        QCOMPARE(requests.packages, QList<QUrl>{fileURL(work / "b.plendeck")});
        QCOMPARE(requests.handedOver,
                 (QList<QUrl>{fileURL(work / "c.mp4"), fileURL(work / "--open"), fileURL(work / "d.plendeck")}));
    }

    void theBundleIsThePlayersFolderWhenItHoldsItsResources()
    {
        const testing::TemporaryFolder folder;
        fs::create_directories(folder / "Shows/Ruvu Verero/Resources/app");
        fs::create_directories(folder / "bin");
        const struct {
            fs::path program;
            fs::path bundle;
        } cases[] = {
            // Copied beside a package: the player's folder is its bundle, and the packages lie beside it.
            {folder / "Shows/Ruvu Verero/ruvu-verero", folder / "Shows/Ruvu Verero"},
            // Installed or in a build tree: the program is its own bundle.
            {folder / "bin/ruvu-verero", folder / "bin/ruvu-verero"},
        };
        for (const auto& c : cases)
            QCOMPARE(playerBundle(c.program), c.bundle);
        QCOMPARE(playerBundle(folder / "Shows/Ruvu Verero/ruvu-verero").parent_path(), folder / "Shows");
    }

    void theSameFileTwiceMakesOneWindow()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        PlayerStandIns standIns;
        const auto package = writePackage(folder.path(), "Show.plendeck", playableInfo());
        testing::writeBytes(folder / "Trip.mp4", std::string("m"));
        const fs::path recent = recentlyUsedFile();

        openShowOrVideo(fileURL(package));
        openShowOrVideo(fileURL(folder / "Trip.mp4"));
        QCOMPARE(recentEntries(recent), 2);
        const std::string listBefore = testing::readText(recent);
        openShowOrVideo(fileURL(package));
        PlayerDelegate::open({fileURL(folder / "Trip.mp4"), QUrl("https://example.com/x.mp4")});
        QCOMPARE(standIns.made.size(), std::size_t(2));
        QCOMPARE(openWindows().size(), std::size_t(2));
        QCOMPARE(testing::readText(recent), listBefore);
        QVERIFY(KeepAwake::shared().isHeld());

        // Closed, it goes from the list; opened again, it is a new window.
        openWindows()[0].window->close();
        QCOMPARE(openWindows().size(), std::size_t(1));
        QVERIFY(KeepAwake::shared().isHeld());
        openShowOrVideo(fileURL(package));
        QCOMPARE(standIns.made.size(), std::size_t(3));
        for (const auto& open : std::vector<OpenWindow>(openWindows()))
            open.window->close();
        QVERIFY(openWindows().empty());
        QVERIFY(!KeepAwake::shared().isHeld());
    }

    void theOpenPanelsChoiceOpensByItsExactExtension()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        PlayerStandIns standIns;
        const auto upper = writePackage(folder.path(), "Show.PLENDECK", playableInfo());
        standIns.panelAnswer = fileURL(upper);
        presentOpenPanel();
        standIns.panelAnswer.reset();
        presentOpenPanel();
        standIns.panelAnswer = fileURL(writePackage(folder.path(), "Show.plendeck", playableInfo()));
        presentOpenPanel();
        QCOMPARE(standIns.made.size(), std::size_t(2));
        QCOMPARE(standIns.made[0].kind, QString("video"));
        QCOMPARE(standIns.made[0].url, fileURL(upper));
        QCOMPARE(standIns.made[1].kind, QString("show"));
    }

    void recentDocumentsKeepOneEntryAndLeaveABrokenListAlone()
    {
        const testing::TemporaryFolder folder;
        const auto list = folder / "share/recently-used.xbel";
        const QUrl movie = fileURL(folder / "Trip.mp4");
        QVERIFY(noteRecentDocument(movie, list));
        QVERIFY(noteRecentDocument(movie, list));
        QVERIFY(noteRecentDocument(fileURL(folder / "Show.plendeck"), list));
        QCOMPARE(recentEntries(list), 2);
        const std::string text = testing::readText(list);
        QVERIFY(text.find("count=\"2\"") != std::string::npos);
        QVERIFY(text.find("name=\"Rirazovar Ruvu Verero\"") != std::string::npos);
        QCOMPARE(testing::folderEntries(list.parent_path()), std::vector<std::string>{"recently-used.xbel"});

        // Another program's entries stay as they were.
        const std::string others =
            "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<xbel version=\"1.0\" "
            "xmlns:bookmark=\"http://www.freedesktop.org/standards/desktop-bookmarks\" "
            "xmlns:mime=\"http://www.freedesktop.org/standards/shared-mime-info\"><bookmark href=\"file:///a.txt\" "
            "added=\"2020-01-01T00:00:00Z\" modified=\"2020-01-01T00:00:00Z\" visited=\"2020-01-01T00:00:00Z\"><info>"
            "<metadata owner=\"http://freedesktop.org\"><mime:mime-type type=\"text/plain\"/><bookmark:applications>"
            "<bookmark:application name=\"gedit\" exec=\"'gedit %u'\" modified=\"2020-01-01T00:00:00Z\" count=\"3\"/>"
            "</bookmark:applications></metadata></info></bookmark></xbel>\n";
        testing::writeBytes(list, others);
        QVERIFY(noteRecentDocument(movie, list));
        QCOMPARE(recentEntries(list), 2);
        QVERIFY(testing::readText(list).find("name=\"gedit\"") != std::string::npos);
        QVERIFY(testing::readText(list).find("count=\"3\"") != std::string::npos);

        for (const std::string& broken : {std::string("<xbel><bookmark"), std::string("{\"not\": \"xml\"}")}) {
            testing::writeBytes(list, broken);
            QVERIFY(!noteRecentDocument(movie, list));
            QCOMPARE(testing::readText(list), broken);
        }
    }
};
RIRAZOVAR_QT_TEST(PlayerOpeningTest)

class PlayerRulesTest : public QObject {
    Q_OBJECT
private slots:
    void navigationsFollowTheRules()
    {
        using enum VereroWindow::Decision;
        const struct {
            const char* url;
            bool mainFrame;
            bool clicked;
            VereroWindow::Decision decision;
        } cases[] = {
            {"studio://show/show?lang=en&scenes=classic", true, false, allow},
            {"studio://show/show", true, true, allow},
            {"studio://show/api/manifest", true, false, cancel},
            {"studio://show/api/manifest", true, true, cancel},
            {"studio://show/show/", true, false, cancel},
            {"studio://show/api/manifest", false, false, allow},
            {"about:blank", true, false, allow},
            {"about:blank", false, false, allow},
            {"blob:studio://show/1234", true, false, allow},
            {"data:text/html,hi", true, false, allow},
            {"data:text/html,hi", false, false, allow},
            {"https://maps.google.com/embed", false, false, allow},
            {"https://maps.google.com/embed", false, true, allow},
            {"https://www.example.com/", true, true, openInBrowser},
            {"https://www.example.com/", true, false, cancel},
            {"http://www.example.com/", true, true, cancel},
            {"http://www.example.com/", false, false, cancel},
            {"https:///nohost", true, true, cancel},
            {"file:///etc/passwd", true, true, cancel},
            {"file:///etc/passwd", false, false, cancel},
            {"mailto:someone@example.com", true, true, cancel},
            {"", true, true, cancel},
        };
        for (const auto& c : cases)
            QVERIFY2(VereroWindow::navigationDecision(QUrl(c.url), c.mainFrame, c.clicked) == c.decision, c.url);

        const struct {
            const char* url;
            bool opens;
        } windows[] = {
            {"https://www.example.com/page", true}, {"HTTPS://www.example.com/", true}, {"http://www.example.com/", false},
            {"https://", false}, {"studio://show/show", false}, {"about:blank", false}, {"", false},
            {"javascript:alert(1)", false},
        };
        for (const auto& c : windows)
            QVERIFY2(VereroWindow::opensNewWindowInBrowser(QUrl(c.url)) == c.opens, c.url);
    }

    void theShowMovesToTheOtherScreen()
    {
        const struct {
            int count;
            std::optional<int> primary;
            std::optional<int> target;
        } cases[] = {
            {0, std::nullopt, std::nullopt}, {1, 0, 0}, {2, 0, 1}, {2, 1, 0}, {3, 0, 1},
            {3, 1, 0}, {3, 2, 0}, {2, std::nullopt, 0}, {3, std::nullopt, 0}, {1, std::nullopt, 0},
        };
        for (const auto& c : cases)
            QCOMPARE(TVButtons::targetScreen(c.count, c.primary), c.target);
    }

    void videoTimesReadAsClockTimes()
    {
        const struct {
            qint64 position, duration;
            const char* text;
        } cases[] = {
            {0, 0, "0:00 / 0:00"},           {1'999, 185'000, "0:01 / 3:05"},
            {-5, 59'999, "0:00 / 0:59"},      {600'000, 3'599'000, "10:00 / 59:59"},
            {61'000, 3'600'000, "0:01:01 / 1:00:00"}, {7'384'000, 7'384'000, "2:03:04 / 2:03:04"},
        };
        for (const auto& c : cases)
            QCOMPARE(VideoControls::timeText(c.position, c.duration), QString(c.text));
    }

    void theDesktopEntryIsValid()
    {
        const auto entry = testing::sourceFolder() / "player/com.tarnwhistle.RuvuVerero.desktop";
        const auto result = testing::runProgram({"desktop-file-validate", entry.string()});
        QVERIFY2(result.exitStatus == 0 && result.output.empty(), result.output.c_str());
        const std::string text = testing::readText(entry);
        for (const char* line : {"DBusActivatable=true\n", "Exec=ruvu-verero --open %F\n", "MimeType=video/mp4;"})
            QVERIFY2(text.find(line) != std::string::npos, line);
    }

    void showOnTVIsOfferedFromTwoScreens()
    {
        QWidget window;
        TVButtons buttons(&window);
        QCOMPARE(buttons.screens(), static_cast<int>(QGuiApplication::screens().size()));
        auto* showOnTV = buttons.findChild<QWidget*>("showOnTV");
        auto* help = buttons.findChild<QWidget*>("tvHelp");
        buttons.show();
        for (const auto& [screens, shown] : std::vector<std::pair<int, bool>>{{1, false}, {2, true}, {3, true}, {1, false}}) {
            buttons.setScreens(screens);
            QCOMPARE(showOnTV->isVisible(), shown);
            QVERIFY(help->isVisible());
        }
    }
};
RIRAZOVAR_QT_TEST(PlayerRulesTest)

}  // namespace rirazovar

#include "player_opening_test.moc"
