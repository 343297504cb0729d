#include "app/feedback/diagnostics_collector.h"

#include <QTest>
#include <thread>

#include "engine/core/file_contents.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using namespace std::chrono_literals;

class DiagnosticsCollectorTest : public QObject {
    Q_OBJECT
private slots:
    void aLoopBlockedPastTheThresholdLeavesOneHangRecord();
};

void DiagnosticsCollectorTest::aLoopBlockedPastTheThresholdLeavesOneHangRecord()
{
    testing::TemporaryHome home;
    DiagnosticsCollector collector({home.path() / "Diagnostics", "1.4", 1000ms, false});
    QVERIFY(!collector.started());
    collector.start();
    collector.start();
    QVERIFY(collector.started());
    const Diagnostics diagnostics = collector.diagnostics();

    // A short stand-still is no hang.
    QTest::qWait(300);
    std::this_thread::sleep_for(150ms);
    QTest::qWait(600);
    QVERIFY(diagnostics.savedReports().empty());

    // One past the threshold is one, recorded as soon as the loop turns again.
    std::this_thread::sleep_for(1500ms);
    QTRY_COMPARE(diagnostics.savedReports().size(), 1u);
    const JSON record = JSON::parse(fileContents(diagnostics.savedReports().front()));
    QCOMPARE(record["app_version"], JSON("1.4"));
    QCOMPARE(record["crashes"], JSON::array());
    const auto hangs = *record["hangs"]->asArray();
    QCOMPARE(hangs.size(), 1u);
    const std::int64_t duration = *hangs.front()["duration_ms"]->asInt();
    QVERIFY2(duration >= 1500 && duration < 3000, qPrintable(QString::number(duration)));
}

RIRAZOVAR_QT_TEST(DiagnosticsCollectorTest)

}  // namespace rirazovar

#include "diagnostics_collector_test.moc"
