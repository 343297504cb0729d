#include "app/base/cache_status.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <thread>

#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

using Progress = PhotoCache::Progress;

class CacheStatusTest : public QObject {
    Q_OBJECT
private slots:
    void progressFromAnotherThreadArrivesOnTheGuiThreadInOrder();
    void aReportNeverChangesTheStatusUnderItsCaller();
    void finishingRecordsOnlyARebuildAndAlwaysCallsBack();
    void callbacksOutliveTheirStatus();
    void theApplicationHasOneStatus();
};

void CacheStatusTest::progressFromAnotherThreadArrivesOnTheGuiThreadInOrder()
{
    CacheStatus status;
    std::vector<std::optional<Progress::Step>> seen;
    bool onGuiThread = true;
    connect(&status, &CacheStatus::progressChanged, this, [&] {
        onGuiThread = onGuiThread && QThread::currentThread() == qApp->thread();
        seen.push_back(status.progress() ? std::optional(status.progress()->step) : std::nullopt);
    });
    std::thread warming([callback = status.progressCallback()] {
        for (const auto step : Progress::allSteps) {
            Progress progress;
            progress.step = step;
            callback(progress);
        }
        callback(std::nullopt);
    });
    warming.join();
    QTRY_COMPARE(seen.size(), std::size_t(6));
    QVERIFY(onGuiThread);
    const std::vector<std::optional<Progress::Step>> expected{Progress::Step::photos, Progress::Step::events,
                                                              Progress::Step::albums, Progress::Step::people,
                                                              Progress::Step::saving, std::nullopt};
    QVERIFY(seen == expected);
    QVERIFY(!status.progress());
}

void CacheStatusTest::aReportNeverChangesTheStatusUnderItsCaller()
{
    CacheStatus status;
    Progress progress;
    progress.photos = 12000;
    status.warmProgress(progress);
    QVERIFY(!status.progress());
    QTRY_VERIFY(status.progress().has_value());
    QCOMPARE(status.progress()->photos, std::optional<std::int64_t>(12000));
}

void CacheStatusTest::finishingRecordsOnlyARebuildAndAlwaysCallsBack()
{
    CacheStatus status;
    Progress progress;
    status.warmProgress(progress);
    QTRY_VERIFY(status.progress().has_value());

    // Without a callback, a rebuild only records its time.
    const auto before = CacheStatus::Clock::now();
    std::thread([&status] { status.warmFinished(true); }).join();
    QTRY_VERIFY(status.lastRebuilt().has_value());
    const auto rebuilt = *status.lastRebuilt();
    QVERIFY(rebuilt >= before);
    QVERIFY(status.progress().has_value());

    const struct {
        bool ok;
        bool dateChanges;
    } cases[] = {{false, false}, {true, true}};
    for (const auto& c : cases) {
        const auto previous = status.lastRebuilt();
        std::optional<bool> calledWith;
        QSignalSpy dates(&status, &CacheStatus::lastRebuiltChanged);
        QThread::msleep(2);
        std::thread([&] { status.warmFinished(c.ok, [&](bool ok) { calledWith = ok; }); }).join();
        QTRY_VERIFY(calledWith.has_value());
        QCOMPARE(*calledWith, c.ok);
        QCOMPARE(dates.count(), c.dateChanges ? 1 : 0);
        QCOMPARE(status.lastRebuilt() != previous, c.dateChanges);
        QVERIFY2(status.progress().has_value(), "finishing leaves the progress to its own reports");
    }
}

void CacheStatusTest::callbacksOutliveTheirStatus()
{
    PhotoCache::WarmProgress progress;
    PhotoCache::Completion completion;
    bool called = false;
    {
        CacheStatus status;
        progress = status.progressCallback();
        completion = status.completion([&](bool) { called = true; });
    }
    progress(Progress());
    completion(true);
    QTest::qWait(20);
    QVERIFY(!called);
}

void CacheStatusTest::theApplicationHasOneStatus() { QCOMPARE(&CacheStatus::shared(), &CacheStatus::shared()); }

RIRAZOVAR_QT_TEST(CacheStatusTest)

}  // namespace rirazovar

#include "cache_status_test.moc"
