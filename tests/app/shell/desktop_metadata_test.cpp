// What stands in for the bundle's own metadata on Linux: the desktop entry and the AppStream metainfo, as
// the desktop's own checkers read them.
#include <QProcess>
#include <QSettings>
#include <QTest>

#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/source_tree.h"

namespace rirazovar {

namespace {

struct Run {
    int status;
    QString output;
};

Run run(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForFinished(60000))
        return {-1, program + " did not finish: " + process.errorString()};
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, QString::fromUtf8(process.readAll())};
}

QString resource(const char* name)
{
    return QString::fromStdString((testing::sourceFolder() / "resources" / "desktop" / name).string());
}

}  // namespace

class DesktopMetadataTest : public QObject {
    Q_OBJECT
private slots:
    void theDesktopEntryIsValid();
    void theMetainfoIsValid();
};

void DesktopMetadataTest::theDesktopEntryIsValid()
{
    const QString entry = resource("com.tarnwhistle.rirazovar.desktop");
    const auto result = run("desktop-file-validate", {entry});
    QVERIFY2(result.status == 0 && result.output.isEmpty(), qPrintable(result.output));

    QSettings desktop(entry, QSettings::IniFormat);
    desktop.beginGroup("Desktop Entry");
    QCOMPARE(desktop.value("Name").toString(), QString("Rirazovar"));
    QCOMPARE(desktop.value("Exec").toString(), QString("rirazovar"));
}

void DesktopMetadataTest::theMetainfoIsValid()
{
    const auto result = run("appstreamcli", {"validate", "--no-net", resource("com.tarnwhistle.rirazovar.metainfo.xml")});
    QVERIFY2(result.status == 0, qPrintable(result.output));
}

RIRAZOVAR_QT_TEST(DesktopMetadataTest)

}  // namespace rirazovar

#include "desktop_metadata_test.moc"
