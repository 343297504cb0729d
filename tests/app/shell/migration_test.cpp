#include "app/shell/migration.h"

#include <QTest>
#include <fstream>

#include "app/base/app_settings.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

class MigrationTest : public QObject {
    Q_OBJECT
private slots:
    void recordsOnceThatItRan();
};

void MigrationTest::recordsOnceThatItRan()
{
    testing::TemporaryHome home;
    appSettings()->setValue("projectPath", "/home/someone/project");
    migrateEarlierAppData();
    QCOMPARE(appSettings()->value("migratedFromPlenmoor").toBool(), true);
    // Nothing of the user's own is touched, and nothing is made in the data folder.
    QCOMPARE(appSettings()->value("projectPath").toString(), QString("/home/someone/project"));
    QVERIFY(!std::filesystem::exists(home.path() / ".local/share/Rirazovar"));

    // A second launch finds the flag and leaves the file as it is.
    const auto written = std::filesystem::last_write_time(home.settingsFile());
    migrateEarlierAppData();
    QCOMPARE(std::filesystem::last_write_time(home.settingsFile()), written);

    // A flag that says false is set.
    appSettings()->setValue("migratedFromPlenmoor", false);
    migrateEarlierAppData();
    QCOMPARE(appSettings()->value("migratedFromPlenmoor").toBool(), true);
}

RIRAZOVAR_QT_TEST(MigrationTest)

}  // namespace rirazovar

#include "migration_test.moc"
