#include "app/look/appearance.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusVariant>
#include <QPalette>
#include <QProcess>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

// The desktop portal's settings, as far as the appearance asks them.
class FakePortal : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")
public:
    uint scheme = 1;

public slots:
    // The portal answers Read with the value in a variant in a variant.
    QDBusVariant Read(const QString& group, const QString& key)
    {
        reads << group + '/' + key;
        return QDBusVariant(QVariant::fromValue(QDBusVariant(QVariant::fromValue(scheme))));
    }

signals:
    void SettingChanged(const QString& group, const QString& key, const QDBusVariant& value);

public:
    QStringList reads;
};

// A D-Bus daemon of the test's own, gone with the value.
class PrivateBus {
public:
    PrivateBus()
    {
        const QString program = QStandardPaths::findExecutable("dbus-daemon");
        if (program.isEmpty() || !folder_.isValid())
            return;
        const QString config = folder_.filePath("bus.conf");
        QFile file(config);
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(QString("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                           "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                           "<busconfig><type>session</type><listen>unix:dir=%1</listen><auth>EXTERNAL</auth>"
                           "<policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                           "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>")
                       .arg(folder_.path())
                       .toUtf8());
        file.close();
        daemon_.start(program, {"--config-file=" + config, "--nofork", "--print-address"});
        if (!daemon_.waitForStarted() || !daemon_.waitForReadyRead(5000))
            return;
        address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        for (const auto& name : names_)
            QDBusConnection::disconnectFromBus(name);
        daemon_.kill();
        daemon_.waitForFinished();
    }

    [[nodiscard]] bool isRunning() const { return !address_.isEmpty(); }
    [[nodiscard]] QDBusConnection connect(const QString& name)
    {
        names_ << name;
        return QDBusConnection::connectToBus(address_, name);
    }

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QStringList names_;
};

QPalette paletteOf(QColor window, QColor text)
{
    QPalette palette;
    palette.setColor(QPalette::Window, window);
    palette.setColor(QPalette::WindowText, text);
    return palette;
}

}  // namespace

class AppearanceTest : public QObject {
    Q_OBJECT
private slots:
    void portalValuesMeanDarkLightOrNothing();
    void withoutAPortalThePaletteAtStartDecides();
    void followsThePortalAndItsChanges();
    void anOverrideWinsUntilItIsLifted();
};

void AppearanceTest::portalValuesMeanDarkLightOrNothing()
{
    const auto wrapped = [](QVariant value, int times) {
        for (int i = 0; i < times; ++i)
            value = QVariant::fromValue(QDBusVariant(value));
        return value;
    };
    const struct {
        QVariant value;
        std::optional<bool> dark;
    } cases[] = {
        {wrapped(1u, 0), true},   {wrapped(1u, 1), true},    {wrapped(1u, 2), true},   {wrapped(2u, 2), false},
        {wrapped(0u, 2), std::nullopt}, {wrapped(3u, 1), std::nullopt}, {wrapped(QString("dark"), 1), std::nullopt},
        {QVariant(), std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(Appearance::darkFromColorScheme(c.value) == c.dark, qPrintable(c.value.toString()));

    QVERIFY(Appearance::isDarkPalette(paletteOf(QColor(0x202020), QColor(0xEEEEEE))));
    QVERIFY(!Appearance::isDarkPalette(paletteOf(QColor(0xF0F0F0), QColor(0x111111))));
}

void AppearanceTest::withoutAPortalThePaletteAtStartDecides()
{
    const QPalette before = QApplication::palette();
    const QDBusConnection noBus(QStringLiteral("no bus at all"));
    for (const bool dark : {true, false}) {
        QApplication::setPalette(dark ? paletteOf(QColor(0x202020), QColor(0xEEEEEE))
                                      : paletteOf(QColor(0xF0F0F0), QColor(0x111111)));
        Appearance appearance(noBus);
        QCOMPARE(appearance.isDark(), dark);
        // The studio then replaces the palette: the appearance keeps what the desktop's said.
        QApplication::setPalette(paletteOf(QColor(0x808080), dark ? QColor(Qt::white) : QColor(Qt::black)));
        QTest::qWait(10);
        QCOMPARE(appearance.isDark(), dark);
    }
    QApplication::setPalette(before);
}

void AppearanceTest::followsThePortalAndItsChanges()
{
    PrivateBus bus;
    if (!bus.isRunning())
        QSKIP("no dbus-daemon to run a private bus");
    FakePortal portal;
    auto portalSide = bus.connect("portal");
    QVERIFY(portalSide.registerService("org.freedesktop.portal.Desktop"));
    QVERIFY(portalSide.registerObject("/org/freedesktop/portal/desktop", &portal,
                                      QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllSignals));

    const QPalette before = QApplication::palette();
    QApplication::setPalette(paletteOf(QColor(0xF0F0F0), QColor(0x111111)));
    Appearance appearance(bus.connect("application"));
    QApplication::setPalette(before);
    QSignalSpy changes(&appearance, &Appearance::changed);
    QCOMPARE(appearance.isDark(), false);  // until the portal answers
    QTRY_COMPARE(appearance.isDark(), true);
    QCOMPARE(portal.reads, QStringList{"org.freedesktop.appearance/color-scheme"});
    QCOMPARE(changes.count(), 1);

    const struct {
        const char* group;
        const char* key;
        uint scheme;
        bool dark;
    } steps[] = {
        {"org.freedesktop.appearance", "color-scheme", 2, false},
        {"org.freedesktop.appearance", "accent-color", 1, false},  // another setting changes nothing
        {"org.gnome.desktop.interface", "color-scheme", 1, false},
        {"org.freedesktop.appearance", "color-scheme", 1, true},
        {"org.freedesktop.appearance", "color-scheme", 0, false},  // no preference: the palette's light
    };
    for (const auto& step : steps) {
        emit portal.SettingChanged(step.group, step.key, QDBusVariant(QVariant::fromValue(step.scheme)));
        // A signal takes its way through the daemon: wait for one that cannot come or for the change.
        if (appearance.isDark() != step.dark)
            QTRY_COMPARE(appearance.isDark(), step.dark);
        else
            QTest::qWait(50);
        QVERIFY2(appearance.isDark() == step.dark, step.key);
    }
}

void AppearanceTest::anOverrideWinsUntilItIsLifted()
{
    const QDBusConnection noBus(QStringLiteral("no bus at all"));
    const QPalette before = QApplication::palette();
    QApplication::setPalette(paletteOf(QColor(0xF0F0F0), QColor(0x111111)));
    Appearance appearance(noBus);
    QApplication::setPalette(before);
    QSignalSpy changes(&appearance, &Appearance::changed);
    appearance.setOverride(true);
    QVERIFY(appearance.isDark());
    appearance.setOverride(true);
    QCOMPARE(changes.count(), 1);  // only a switch is news
    appearance.setOverride(std::nullopt);
    QVERIFY(!appearance.isDark());
    QCOMPARE(changes.count(), 2);
}

RIRAZOVAR_QT_TEST(AppearanceTest)

}  // namespace rirazovar

#include "appearance_test.moc"
