#include "app/base/sleep_inhibitor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusServer>
#include <QDBusUnixFileDescriptor>
#include <QTest>
#include <QVariantMap>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <unistd.h>

#include "app/base/app_folders.h"
#include "tests/support/app/no_bus.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// The request object of one inhibition, as the portal exports it: closing it ends the inhibition.
class PortalRequest : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Request")
public:
    int closed = 0;
public slots:
    void Close() { ++closed; }
};

// The desktop portal's inhibit interface: records each call and answers with its request's path, at
// once or when the test lets it.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")
public:
    struct Call {
        QString window;
        uint flags = 0;
        QVariantMap options;
    };
    static constexpr const char* requestPath = "/org/freedesktop/portal/desktop/request/1_5/t1";

    std::vector<Call> calls;
    bool answerLater = false;
    std::optional<QDBusMessage> waiting;
    QDBusConnection connection{QString()};

    void answer()
    {
        connection.send(waiting->createReply(QVariant::fromValue(QDBusObjectPath(requestPath))));
        waiting.reset();
    }

public slots:
    QDBusObjectPath Inhibit(const QString& window, uint flags, const QVariantMap& options, const QDBusMessage& message)
    {
        calls.push_back({window, flags, options});
        if (answerLater) {
            message.setDelayedReply(true);
            waiting = message;
        }
        return QDBusObjectPath(requestPath);
    }
};

// logind's manager: records each call and hands out the write end of a pipe as the inhibition's lock, so
// that the test sees when every copy of it is closed.
class FakeLogind : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.login1.Manager")
public:
    ~FakeLogind() override
    {
        if (readEnd >= 0)
            ::close(readEnd);
    }
    QStringList call;
    int readEnd = -1;

    // The lock is closed everywhere: the pipe reads its end.
    [[nodiscard]] bool released() const
    {
        pollfd wait{readEnd, POLLIN, 0};
        if (::poll(&wait, 1, 0) != 1)
            return false;
        char byte = 0;
        return ::read(readEnd, &byte, 1) == 0;
    }

public slots:
    QDBusUnixFileDescriptor Inhibit(const QString& what, const QString& who, const QString& why, const QString& mode)
    {
        call = {what, who, why, mode};
        int ends[2] = {-1, -1};
        if (::pipe2(ends, O_CLOEXEC) != 0)
            return {};
        readEnd = ends[0];
        QDBusUnixFileDescriptor lock(ends[1]);  // a copy of its own
        ::close(ends[1]);
        return lock;
    }
};

// A bus of the test's own: a peer-to-peer connection to a server in this process, whose side exports
// the fake services.
class PeerBus {
public:
    explicit PeerBus(const QString& name) : name_(name)
    {
        QObject::connect(&server_, &QDBusServer::newConnection, [this](const QDBusConnection& connection) {
            served_ = connection;
        });
        client_ = QDBusConnection::connectToPeer(server_.address(), name_);
        static_cast<void>(QTest::qWaitFor([this] { return served_.has_value(); }, 5000));
    }
    ~PeerBus()
    {
        QDBusConnection::disconnectFromPeer(name_);
        if (served_)
            QDBusConnection::disconnectFromPeer(served_->name());
    }
    PeerBus(const PeerBus&) = delete;
    PeerBus& operator=(const PeerBus&) = delete;

    [[nodiscard]] QDBusConnection client() const { return client_; }
    [[nodiscard]] bool ready() const { return client_.isConnected() && served_ && served_->isConnected(); }
    void exportObject(const QString& path, QObject* object)
    {
        served_->registerObject(path, object, QDBusConnection::ExportAllSlots);
    }
    [[nodiscard]] QDBusConnection served() const { return *served_; }

private:
    QString name_;
    QDBusServer server_;
    QDBusConnection client_{QString()};
    std::optional<QDBusConnection> served_;
};

// A connection to no bus at all.

}  // namespace

class SleepInhibitorTest : public QObject {
    Q_OBJECT
private slots:
    void asksThePortalAndClosesItsRequestWhenLetGo();
    void endsAnInhibitionGrantedAfterItsHoldWasLetGo();
    void fallsBackToLogindAndClosesItsLock();
    void holdsNothingWithoutEitherService();
};

void SleepInhibitorTest::asksThePortalAndClosesItsRequestWhenLetGo()
{
    PeerBus session("inhibitor-session");
    QVERIFY(session.ready());
    FakePortal portal;
    PortalRequest request;
    session.exportObject(DesktopSleepInhibitor::portalPath, &portal);
    session.exportObject(FakePortal::requestPath, &request);
    FakeLogind logind;
    PeerBus system("inhibitor-system");
    system.exportObject(DesktopSleepInhibitor::logindPath, &logind);
    DesktopSleepInhibitor inhibitor(session.client(), system.client());

    auto hold = inhibitor.hold("Preparing the print");
    QVERIFY(QTest::qWaitFor([&] { return !portal.calls.empty(); }, 5000));
    QCOMPARE(portal.calls.size(), std::size_t(1));
    QCOMPARE(portal.calls[0].window, QString());
    QCOMPARE(portal.calls[0].flags, 4u);
    QCOMPARE(portal.calls[0].options, (QVariantMap{{"reason", "Preparing the print"}}));
    QTest::qWait(50);
    QCOMPARE(request.closed, 0);

    hold.reset();
    QVERIFY(QTest::qWaitFor([&] { return request.closed == 1; }, 5000));
    QVERIFY(logind.call.isEmpty());
}

void SleepInhibitorTest::endsAnInhibitionGrantedAfterItsHoldWasLetGo()
{
    PeerBus session("inhibitor-session-late");
    QVERIFY(session.ready());
    FakePortal portal;
    portal.answerLater = true;
    portal.connection = session.served();
    PortalRequest request;
    session.exportObject(DesktopSleepInhibitor::portalPath, &portal);
    session.exportObject(FakePortal::requestPath, &request);
    const QDBusConnection none = testing::noBus();
    DesktopSleepInhibitor inhibitor(session.client(), none);

    auto hold = inhibitor.hold("Preparing the print");
    QVERIFY(QTest::qWaitFor([&] { return portal.waiting.has_value(); }, 5000));
    hold.reset();
    QTest::qWait(50);
    QCOMPARE(request.closed, 0);
    portal.answer();
    QVERIFY(QTest::qWaitFor([&] { return request.closed == 1; }, 5000));
    QDBusConnection::disconnectFromBus("no-bus");
}

void SleepInhibitorTest::fallsBackToLogindAndClosesItsLock()
{
    // A session bus without the portal (its call fails), and no session bus at all.
    for (const bool sessionBus : {true, false}) {
        PeerBus session(sessionBus ? "inhibitor-no-portal" : "inhibitor-unused");
        PeerBus system(sessionBus ? "inhibitor-logind" : "inhibitor-logind-2");
        QVERIFY(session.ready() && system.ready());
        FakeLogind logind;
        system.exportObject(DesktopSleepInhibitor::logindPath, &logind);
        DesktopSleepInhibitor inhibitor(sessionBus ? session.client() : testing::noBus(), system.client());

        auto hold = inhibitor.hold("Preparing the print");
        QVERIFY(QTest::qWaitFor([&] { return logind.readEnd >= 0; }, 5000));
        QCOMPARE(logind.call, (QStringList{"idle", appName(), "Preparing the print", "block"}));
        QTest::qWait(100);
        QVERIFY(!logind.released());

        hold.reset();
        QVERIFY(QTest::qWaitFor([&] { return logind.released(); }, 5000));
        QDBusConnection::disconnectFromBus("no-bus");
    }
}

void SleepInhibitorTest::holdsNothingWithoutEitherService()
{
    DesktopSleepInhibitor inhibitor(testing::noBus(), testing::noBus());
    auto hold = inhibitor.hold("Preparing the print");
    QVERIFY(hold);
    QTest::qWait(20);
    hold.reset();
    QDBusConnection::disconnectFromBus("no-bus");
}

RIRAZOVAR_QT_TEST(SleepInhibitorTest)

}  // namespace rirazovar

#include "sleep_inhibitor_test.moc"
