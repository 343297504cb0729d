#include "app/base/mac_notifications.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QElapsedTimer>
#include <QTest>
#include <QVariantMap>
#include <vector>

#include "app/base/app_folders.h"
#include "app/base/interface_language.h"
#include "tests/support/app/no_bus.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// Set by the ctest entry that runs this class under dbus-run-session: only then may the tests own the
// notification service (never on the desktop's own bus).
constexpr const char* privateBusVariable = "RIRAZOVAR_PRIVATE_SESSION_BUS";

struct Received {
    QString appName;
    quint32 replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    qint32 expireTimeout = 0;
};

// A notification server on its own connection to the bus: records each Notify and answers with a new id,
// or with the replaced one.
class NotificationListener : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    explicit NotificationListener(const QString& name)
        : connection_(QDBusConnection::connectToBus(QDBusConnection::SessionBus, name))
    {
    }
    ~NotificationListener() override
    {
        connection_.unregisterObject(MacNotifications::path);
        connection_.unregisterService(MacNotifications::service);
        QDBusConnection::disconnectFromBus(connection_.name());
    }

    bool listen()
    {
        return connection_.registerObject(MacNotifications::path, this, QDBusConnection::ExportAllSlots) &&
               connection_.registerService(MacNotifications::service);
    }

    std::vector<Received> received;
    std::vector<quint32> answered;

public slots:
    quint32 Notify(const QString& appName, quint32 replacesId, const QString& appIcon, const QString& summary,
                   const QString& body, const QStringList& actions, const QVariantMap& hints, qint32 expireTimeout)
    {
        received.push_back({appName, replacesId, appIcon, summary, body, actions, hints, expireTimeout});
        const quint32 id = replacesId != 0 ? replacesId : ++lastId_;
        answered.push_back(id);
        return id;
    }

private:
    QDBusConnection connection_;
    quint32 lastId_ = 40;
};

// Skips a test that needs the private bus.
#define NEED_PRIVATE_BUS()                                                                                    \
    do {                                                                                                      \
        if (!qEnvironmentVariableIsSet(privateBusVariable))                                                   \
            QSKIP("Needs a private session bus: ctest's app_base_notifications runs this under dbus-run-session."); \
        QVERIFY(QDBusConnection::sessionBus().isConnected());                                                 \
    } while (false)

// A connection that never reached a bus.

}  // namespace

class MacNotificationsTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void titlesPutTheNameBeforeTheSuffix_data();
    void titlesPutTheNameBeforeTheSuffix();
    void theLongJobsNotificationsSayWhatFinished();
    void theBodyIsEscapedForTheServersMarkup_data();
    void theBodyIsEscapedForTheServersMarkup();
    void withoutABusNothingIsSent();
    void aNotificationReachesTheServer();
    void identifiersReplaceOnlyTheirOwnNotification();
    void aMissingServerLosesOnlyThatNotification();
};

void MacNotificationsTest::init() { installInterfaceLanguage("en"); }

void MacNotificationsTest::titlesPutTheNameBeforeTheSuffix_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("video");
    QTest::addColumn<QString>("print");
    QTest::addColumn<QString>("artwork");
    QTest::newRow("name") << "Anna" << "Anna’s video is ready" << "Anna’s print is on its way"
                          << "Anna’s artwork is ready";
    QTest::newRow("empty") << "" << "Your video is ready" << "Your print is on its way" << "Your artwork is ready";
    QTest::newRow("space") << " " << " ’s video is ready" << " ’s print is on its way" << " ’s artwork is ready";
    QTest::newRow("markup") << "<b>Ben</b> & Co" << "<b>Ben</b> & Co’s video is ready"
                            << "<b>Ben</b> & Co’s print is on its way" << "<b>Ben</b> & Co’s artwork is ready";
}

void MacNotificationsTest::titlesPutTheNameBeforeTheSuffix()
{
    QFETCH(QString, name);
    QFETCH(QString, video);
    QFETCH(QString, print);
    QFETCH(QString, artwork);
    QCOMPARE(MacNotifications::videoReadyTitle(name), video);
    QCOMPARE(MacNotifications::printOnItsWayTitle(name), print);
    QCOMPARE(MacNotifications::artworkReadyTitle(name), artwork);
}

void MacNotificationsTest::theLongJobsNotificationsSayWhatFinished()
{
    using Notice = MacNotifications::Notice;
    QCOMPARE(MacNotifications::videoReady("Anna", "/home/ann/Videos/Anna & Ben <2024>.mp4"),
             (Notice{"Anna’s video is ready", "Anna & Ben <2024>.mp4", "video-/home/ann/Videos/Anna & Ben <2024>.mp4"}));
    QCOMPARE(MacNotifications::videoReady("", "/tmp/show.mp4"),
             (Notice{"Your video is ready", "show.mp4", "video-/tmp/show.mp4"}));
    QCOMPARE(MacNotifications::artworkReady("Anna", "/home/ann/Rirazovar/Projects/Anna 2026-12-14 17:40"),
             (Notice{"Anna’s artwork is ready", "The print-ready file is on this computer: download it in Rirazovar.",
                     "artwork-Anna 2026-12-14 17:40"}));
    // A folder given with a trailing slash is still named by its own name.
    QCOMPARE(MacNotifications::artworkReady("", "/home/ann/Projects/Grandpa/").identifier, QString("artwork-Grandpa"));
    QCOMPARE(MacNotifications::printOnItsWay("Grandpa", "cs_test_a1B2"),
             (Notice{"Grandpa’s print is on its way",
                     "The print file reached our print partner. You get an email when it ships.", "print-cs_test_a1B2"}));
    QCOMPARE(MacNotifications::printOnItsWay("", "x").title, QString("Your print is on its way"));

    // Another language may put the name elsewhere.
    installInterfaceLanguage("de");
    QCOMPARE(MacNotifications::artworkReadyTitle("Anna"), QString("Das Kunstwerk von Anna ist fertig"));
    QCOMPARE(MacNotifications::videoReadyTitle(""), QString("Dein Video ist fertig"));
    QCOMPARE(MacNotifications::printOnItsWay("", "x").body,
             QString("Die Druckdatei ist bei unserem Druckpartner angekommen. Du bekommst eine E-Mail, sobald dein "
                     "Druck verschickt wird."));
}

void MacNotificationsTest::theBodyIsEscapedForTheServersMarkup_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("escaped");
    QTest::newRow("plain") << "show.mp4" << "show.mp4";
    QTest::newRow("ampersand") << "Tom & Jerry.mp4" << "Tom &amp; Jerry.mp4";
    QTest::newRow("tags") << "<b>bold</b>.mp4" << "&lt;b&gt;bold&lt;/b&gt;.mp4";
    QTest::newRow("an entity stays as written") << "&amp;.mp4" << "&amp;amp;.mp4";
    QTest::newRow("quotes untouched") << "\"Anna's\".mp4" << "\"Anna's\".mp4";
    QTest::newRow("empty") << "" << "";
}

void MacNotificationsTest::theBodyIsEscapedForTheServersMarkup()
{
    QFETCH(QString, body);
    QFETCH(QString, escaped);
    QCOMPARE(MacNotifications::escapedBody(body), escaped);
}

void MacNotificationsTest::withoutABusNothingIsSent()
{
    MacNotifications notifications(testing::noBus());
    QVERIFY(!notifications.canNotify());
    std::optional<NotificationListener> listener;
    if (qEnvironmentVariableIsSet(privateBusVariable)) {
        listener.emplace("listener-no-bus");
        QVERIFY(listener->listen());
    }
    QElapsedTimer clock;
    clock.start();
    notifications.requestAuthorizationIfNeeded();
    for (int i = 0; i < 20; ++i)
        notifications.postNotification("Your video is ready", "show.mp4", QString("video-%1").arg(i));
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString("posting took %1 ms").arg(clock.elapsed())));
    QTest::qWait(100);
    if (listener)
        QCOMPARE(listener->received.size(), std::size_t(0));
}

void MacNotificationsTest::aNotificationReachesTheServer()
{
    NEED_PRIVATE_BUS();
    NotificationListener listener("listener-one");
    QVERIFY(listener.listen());
    MacNotifications notifications(QDBusConnection::sessionBus());
    QVERIFY(notifications.canNotify());
    notifications.requestAuthorizationIfNeeded();

    QElapsedTimer clock;
    clock.start();
    notifications.post(MacNotifications::videoReady("Anna", "/home/ann/Anna & Ben <2024>.mp4"));
    // The call does not wait for the server.
    QVERIFY(listener.received.empty());
    QVERIFY2(clock.elapsed() < 100, qPrintable(QString("posting took %1 ms").arg(clock.elapsed())));
    QTRY_COMPARE(listener.received.size(), std::size_t(1));
    const Received& got = listener.received.front();
    QCOMPARE(got.appName, appName());
    QCOMPARE(got.replacesId, quint32(0));
    QCOMPARE(got.appIcon, QString());
    QCOMPARE(got.summary, QString("Anna’s video is ready"));
    QCOMPARE(got.body, QString("Anna &amp; Ben &lt;2024&gt;.mp4"));
    QCOMPARE(got.actions, QStringList());
    QCOMPARE(got.hints, (QVariantMap{{"desktop-entry", QString("com.tarnwhistle.rirazovar")}}));
    QCOMPARE(got.expireTimeout, qint32(-1));
}

void MacNotificationsTest::identifiersReplaceOnlyTheirOwnNotification()
{
    NEED_PRIVATE_BUS();
    NotificationListener listener("listener-two");
    QVERIFY(listener.listen());
    MacNotifications notifications(QDBusConnection::sessionBus());

    // Two video exports to different files: two notifications.
    notifications.post(MacNotifications::videoReady("Anna", "/tmp/a.mp4"));
    notifications.post(MacNotifications::videoReady("Anna", "/tmp/b.mp4"));
    QTRY_COMPARE(listener.received.size(), std::size_t(2));
    QCOMPARE(listener.received[0].replacesId, quint32(0));
    QCOMPARE(listener.received[1].replacesId, quint32(0));
    QVERIFY(listener.answered[0] != listener.answered[1]);
    QTest::qWait(50);  // the ids reach the poster

    // The first file again replaces its own notification only.
    notifications.post(MacNotifications::videoReady("Anna", "/tmp/a.mp4"));
    QTRY_COMPARE(listener.received.size(), std::size_t(3));
    QCOMPARE(listener.received[2].replacesId, listener.answered[0]);

    // Posted twice before the server answered: the second still replaces the first, and comes last.
    notifications.postNotification("Your artwork is ready", "first", "artwork-Anna");
    notifications.postNotification("Your artwork is ready", "second", "artwork-Anna");
    QTRY_COMPARE(listener.received.size(), std::size_t(5));
    QCOMPARE(listener.received[3].replacesId, quint32(0));
    QCOMPARE(listener.received[3].body, QString("first"));
    QCOMPARE(listener.received[4].replacesId, listener.answered[3]);
    QCOMPARE(listener.received[4].body, QString("second"));
    QTest::qWait(50);
    QCOMPARE(listener.received.size(), std::size_t(5));
}

void MacNotificationsTest::aMissingServerLosesOnlyThatNotification()
{
    NEED_PRIVATE_BUS();
    if (QDBusConnection::sessionBus().interface()->activatableServiceNames().value().contains(MacNotifications::service))
        QSKIP("This bus starts a notification server of its own.");
    MacNotifications notifications(QDBusConnection::sessionBus());
    // No server on the bus: the post fails quietly.
    notifications.postNotification("Your print is on its way", "lost", "print-1");
    QTest::qWait(200);

    NotificationListener listener("listener-late");
    QVERIFY(listener.listen());
    notifications.postNotification("Your print is on its way", "found", "print-1");
    QTRY_COMPARE(listener.received.size(), std::size_t(1));
    QCOMPARE(listener.received[0].body, QString("found"));
    QCOMPARE(listener.received[0].replacesId, quint32(0));
}

RIRAZOVAR_QT_TEST(MacNotificationsTest)

}  // namespace rirazovar

#include "mac_notifications_test.moc"
