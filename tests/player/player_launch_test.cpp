// The player as a program, started as a user starts it on a real (virtual) display: the copy the
// application saves beside a show package opens that package, the desktop entry's launch opens what the
// desktop hands over, and as root with the web view's sandbox on the show says why it cannot play while
// the player stays. Each test watches the program's windows on the display. The offscreen run of the
// program skips them.
#include <QGuiApplication>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

#include "app/session/studio_session.h"
#include "app/shows/show_package_saving.h"
#include "engine/core/json_members.h"
#include "engine/shows/show_package.h"
#include "tests/app/session/session_fixture.h"
#include "tests/player/player_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/clip_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

bool hasDisplay() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// A show starts its web engine within this long on the virtual display, under load too.
constexpr int windowWait = 60000;

// The player's folder as this build tree assembles it, beside its resources.
fs::path builtPlayer()
{
    return fs::path(qEnvironmentVariable("RIRAZOVAR_CONTENTS_DIR").toStdString()) / "SharedSupport/Ruvu Verero/ruvu-verero";
}

QString text(const fs::path& path) { return QString::fromStdString(path.string()); }

}  // namespace

class PlayerLaunchWebTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!hasDisplay())
            QSKIP("needs a display: runs under xvfb-run as player_launch");
    }

    void theCopyBesideASavedPackageOpensIt()
    {
        const testing::TemporaryHome home;
        testing::SessionProject project{testing::ProjectFixture::Setup{.showFiles = true}};
        StudioSession session(project.root(), testing::FakeActions().call());
        testing::waitUntilIdle(session);
        const testing::TemporaryFolder shelf;
        const fs::path package = shelf / "Anna show.plendeck";

        // The application's own saving, the player put beside the package.
        ShowPackageSaving saving = ShowPackageSaving::standard();
        saving.ask = [&](QWidget*, const QString&) { return std::optional(ShowPackageSaving::Choice{package, true}); };
        saving.reveal = [](const fs::path&) {};
        saving.library.clear();
        saveShowPackage(session, saving);
        QTRY_VERIFY_WITH_TIMEOUT(session.notice().has_value(), 60000);
        QVERIFY2(session.notice()->text.contains("with the Ruvu Verero beside it"), qPrintable(session.notice()->text));
        const auto info = ShowPackage::info(package);
        QVERIFY(info.has_value());
        const QString title = QString::fromStdString(stringMember(*info, "title").value_or(""));
        QVERIFY(!title.isEmpty());

        // Started from its folder, the copy opens the package beside it.
        testing::PlayerProgram player(shelf / "Ruvu Verero/ruvu-verero", {"ruvu-verero"});
        QVERIFY2(player.showsWindow(title, windowWait),
                 qPrintable(displayTitles() + " | " + QString::fromUtf8(player.process().readAll())));
        session.setNotice(std::nullopt);
        testing::settle();
    }

    void theDesktopsLaunchOpensWhatItHandsOver()
    {
        const testing::TemporaryFolder folder;
        testing::Clip clip;
        clip.width = 320;
        clip.height = 240;
        testing::writeClip(folder / "Trip.mp4", clip);
        testing::writePackage(folder.path(), "Handed.plendeck", testing::playableInfo({{"title", "Handed show"}}));
        // A FIFO among them holds nothing up: nothing waits on it for a writer, and its window says it
        // cannot be played.
        QVERIFY(::mkfifo((folder / "show.mp4").c_str(), 0600) == 0);

        QStringList arguments = testing::expandedDesktopExec(
            {text(folder / "show.mp4"), text(folder / "Trip.mp4"), text(folder / "Handed.plendeck")});
        QCOMPARE(arguments.value(0), QString("ruvu-verero"));
        testing::PlayerProgram player(builtPlayer(), arguments);
        for (const char* title : {"Trip", "Handed show", "show"})
            QVERIFY2(player.showsWindow(title, windowWait), qPrintable(displayTitles()));
    }

    void asRootWithTheSandboxOnTheShowSaysWhyAndThePlayerStays()
    {
        if (::getuid() != 0)
            QSKIP("the web engine's sandbox refuses only the root user");
        const testing::TemporaryFolder folder;
        testing::writePackage(folder.path(), "Root.plendeck", testing::playableInfo({{"title", "Root show"}}));
        testing::PlayerProgram player(builtPlayer(), {"ruvu-verero", text(folder / "Root.plendeck")},
                                      {{"QTWEBENGINE_DISABLE_SANDBOX", std::nullopt}});
        QVERIFY2(player.showsWindow("Root show", windowWait), qPrintable(QString::fromUtf8(player.process().readAll())));
        // The web engine would have ended the program by now.
        QTest::qWait(3000);
        QVERIFY(player.showsWindow("Root show", 0));
    }

private:
    static QString displayTitles() { return testing::displayWindowTitles().join(" · "); }
};
RIRAZOVAR_QT_TEST(PlayerLaunchWebTest)

}  // namespace rirazovar

#include "player_launch_test.moc"
