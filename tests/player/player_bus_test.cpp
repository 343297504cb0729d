// The player on a private session bus: the display is kept awake from the first player window to the
// last (a stand-in screen saver records the calls), and the desktop's Open request opens files. Runs
// under dbus-run-session as player_bus; elsewhere it is skipped.
#include <QDBusAbstractAdaptor>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QTest>

#include "player/keep_awake.h"
#include "player/recent_documents.h"
#include "player/verero_app.h"
#include "tests/player/player_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"
#include "tests/support/test_files.h"

namespace rirazovar {

namespace {

// org.freedesktop.ScreenSaver as a desktop offers it, recording what it is asked.
class StandInScreenSaver : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.ScreenSaver")
public:
    QStringList calls;

public slots:
    uint Inhibit(const QString& application, const QString& reason)
    {
        calls << QStringLiteral("Inhibit %1 %2 (%3)").arg(application, reason).arg(next_);
        return next_++;
    }
    void UnInhibit(uint cookie) { calls << QStringLiteral("UnInhibit %1").arg(cookie); }

private:
    uint next_ = 7;
};

bool onPrivateBus() { return qEnvironmentVariableIsSet("RIRAZOVAR_PRIVATE_SESSION_BUS"); }

}  // namespace

class PlayerBusTest : public QObject {
    Q_OBJECT
private slots:
    void init()
    {
        if (!onPrivateBus())
            QSKIP("needs a private session bus: runs under dbus-run-session as player_bus");
    }

    void keepsTheDisplayAwakeWhileAWindowIsOpen()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        testing::PlayerStandIns standIns;
        // The screen saver answers on a connection of its own, as another program would.
        QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "desktop");
        StandInScreenSaver saver;
        QVERIFY(desktop.registerObject(KeepAwake::path, &saver, QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService(KeepAwake::service));
        const auto reason = QStringLiteral("Inhibit Rirazovar Ruvu Verero Playing the show");

        for (const char* name : {"One.mp4", "Two.mp4"})
            testing::writeBytes(folder / name, std::string("m"));
        const auto url = [&](const char* name) { return QUrl::fromLocalFile(QString::fromStdString((folder / name).string())); };
        openShowOrVideo(url("One.mp4"));
        openShowOrVideo(url("Two.mp4"));
        QTRY_COMPARE(saver.calls, QStringList{reason + " (7)"});
        openWindows()[0].window->close();
        QTest::qWait(200);
        QCOMPARE(saver.calls, QStringList{reason + " (7)"});
        openWindows()[0].window->close();
        QTRY_COMPARE(saver.calls, (QStringList{reason + " (7)", "UnInhibit 7"}));
        openShowOrVideo(url("One.mp4"));
        QTRY_COMPARE(saver.calls, (QStringList{reason + " (7)", "UnInhibit 7", reason + " (8)"}));
        // A window closed before the screen saver answers gives its inhibition back as soon as it comes.
        openWindows()[0].window->close();
        QTRY_COMPARE(saver.calls.size(), 4);
        QCOMPARE(saver.calls.last(), QString("UnInhibit 8"));
        QVERIFY(testing::readText(recentlyUsedFile()).find("One.mp4") != std::string::npos);

        desktop.unregisterService(KeepAwake::service);
        desktop.unregisterObject(KeepAwake::path);
        QDBusConnection::disconnectFromBus("desktop");
    }

    void opensWhatTheDesktopAsksFor()
    {
        const testing::TemporaryHome home;
        const testing::TemporaryFolder folder;
        testing::PlayerStandIns standIns;
        testing::writePackage(folder.path(), "Show.plendeck", testing::playableInfo({{"title", "Our show"}}));
        testing::writeBytes(folder / "Trip.mp4", std::string("m"));

        QObject requests;
        int activated = 0;
        new PlayerApplicationAdaptor(&requests, [&] { ++activated; });
        QDBusConnection bus = QDBusConnection::sessionBus();
        QVERIFY(bus.registerObject(playerObjectPath, &requests));
        QVERIFY(bus.registerService(playerApplicationID));

        // The desktop's side, on a connection of its own.
        QDBusConnection desktop = QDBusConnection::connectToBus(QDBusConnection::SessionBus, "opener");
        const auto call = [&](const QString& method) {
            return QDBusMessage::createMethodCall(playerApplicationID, playerObjectPath, "org.freedesktop.Application", method);
        };
        QDBusMessage open = call("Open");
        open << QStringList{QUrl::fromLocalFile(QString::fromStdString((folder / "Show.plendeck").string())).toString(),
                            QUrl::fromLocalFile(QString::fromStdString((folder / "Trip.mp4").string())).toString(),
                            "https://www.example.com/x.mp4"}
             << QVariantMap();
        QDBusPendingCall pending = desktop.asyncCall(open);
        QTRY_VERIFY(pending.isFinished());
        QVERIFY(!pending.isError());
        QCOMPARE(standIns.made.size(), std::size_t(2));
        QCOMPARE(standIns.made[0].title, QString("Our show"));
        QCOMPARE(standIns.made[1].kind, QString("video"));
        QDBusMessage activate = call("Activate");
        activate << QVariantMap();
        pending = desktop.asyncCall(activate);
        QTRY_VERIFY(pending.isFinished());
        QCOMPARE(activated, 1);

        QDBusConnection::disconnectFromBus("opener");
        bus.unregisterService(playerApplicationID);
        bus.unregisterObject(playerObjectPath);
    }
};
RIRAZOVAR_QT_TEST(PlayerBusTest)

}  // namespace rirazovar

#include "player_bus_test.moc"
