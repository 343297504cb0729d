#include "app/shell/gathering_reader.h"

#include <QElapsedTimer>
#include <QTest>
#include <QThread>
#include <atomic>
#include <thread>

#include "engine/core/engine_error.h"
#include "tests/app/shell/scripted_builds.h"
#include "tests/support/app/project_folders.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/bounded_wait.h"

namespace rirazovar {

namespace {

using testing::Event;
using testing::ScriptedBuilds;

// What reached the GUI thread from one reader.
struct Received {
    std::vector<GatheringReader::Delivery> events;
    std::optional<GatheringReader::End> end;
    bool offGuiThread = false;
};

GatheringReader::Receiver receiver(const std::shared_ptr<Received>& received)
{
    const auto check = [received] {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            received->offGuiThread = true;
    };
    return {[received, check](const GatheringReader::Delivery& delivery) {
                check();
                received->events.push_back(delivery);
            },
            [received, check](const GatheringReader::End& end) {
                check();
                received->end = end;
            }};
}

ProjectBuilder::Request request(const std::filesystem::path& folder)
{
    ProjectBuilder::Request request(folder, "/library", "/assets", "P-A");
    request.removeProjectOnCancel = true;
    return request;
}

std::chrono::system_clock::time_point now() { return std::chrono::system_clock::now(); }

}  // namespace

class GatheringReaderTest : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyEventReachesTheGuiThreadInOrderWithItsThumbnail();
    void aFailureEndsTheGathering();
    void cancellingNeverWaitsForTheBuilder();
    void aCancelAfterTheBuildsLastLookStillRemovesTheFolder();
    void aCancelBeforeTheStreamExistsStopsItAtOnce();

private:
    std::optional<testing::TemporaryHome> home_;
    std::filesystem::path folder_;
};

void GatheringReaderTest::init()
{
    home_.emplace();
    folder_ = home_->path() / "Projects" / "Anna 2025-03-01 12:00";
    std::filesystem::create_directories(folder_);
}

void GatheringReaderTest::cleanup()
{
    QVERIFY(GatheringReader::waitForAll(10000));
    QCoreApplication::processEvents();
    home_.reset();
}

void GatheringReaderTest::everyEventReachesTheGuiThreadInOrderWithItsThumbnail()
{
    ScriptedBuilds::writeThumbnail(folder_, "P1");
    testing::writeFile(folder_ / "data" / "thumbs" / "P3.jpg", "not a picture");
    // A thumbnail beside the folder, which no id may reach.
    ScriptedBuilds::writeThumbnail(folder_ / "data", "outside");
    const std::vector<Event> played{
        Event{Event::Stage{"Reading"}},
        Event{Event::Photo{"P1", 1, 5}},
        Event{Event::Photo{"P2", 2, 5}},          // no thumbnail
        Event{Event::Photo{"P3", 3, 5}},          // not a picture
        Event{Event::Photo{"../outside", 4, 5}},  // not a plain file name
        Event{Event::Photo{std::nullopt, 5, 5}},
    };
    ScriptedBuilds builds;
    const auto received = std::make_shared<Received>();
    const auto reader = GatheringReader::start(builds.builder(), request(folder_), now, receiver(received));
    builds.play(0, played);
    builds.finish(0);
    QTRY_VERIFY(received->end);

    QVERIFY(!received->offGuiThread);
    QCOMPARE(received->events.size(), played.size() + 1);
    for (std::size_t i = 0; i < played.size(); ++i)
        QVERIFY2(received->events[i].event == played[i], qPrintable(QString::number(i)));
    QVERIFY(received->events.back().event == Event{Event::Finished{"/output/trial/preview.jpg"}});
    const std::vector<bool> pictures{false, true, false, false, false, false};
    for (std::size_t i = 0; i < played.size(); ++i)
        QVERIFY2(received->events[i].thumbnail.isNull() != pictures[i], qPrintable(QString::number(i)));
    QCOMPARE(received->events[1].thumbnail.size(), QSize(8, 6));
    QCOMPARE(received->end->error, std::nullopt);
    QVERIFY(!received->end->cancelled);
    QVERIFY(!received->end->folderRemoved);
    QVERIFY(!reader->cancelled());
    QVERIFY(std::filesystem::exists(folder_));
}

void GatheringReaderTest::aFailureEndsTheGathering()
{
    ScriptedBuilds builds;
    const auto received = std::make_shared<Received>();
    (void)GatheringReader::start(builds.builder(), request(folder_), now, receiver(received));
    builds.play(0, {Event{Event::Stage{"Reading"}}});
    builds.fail(0, "Photos library not found: /library");
    QTRY_VERIFY(received->end);
    QCOMPARE(received->events.size(), std::size_t(1));
    QCOMPARE(received->end->error, std::optional<QString>("Photos library not found: /library"));
    QVERIFY(!received->end->cancelled);
    // A failed build keeps its folder: the model decides.
    QVERIFY(std::filesystem::exists(folder_));

    // A builder that cannot even start ends the same way.
    const auto refused = std::make_shared<Received>();
    (void)GatheringReader::start(
        [](ProjectBuilder::Request, GatheringReader::Clock) -> ProjectBuilder::Stream { throw EngineError("No builder."); },
        request(folder_), now, receiver(refused));
    QTRY_VERIFY(refused->end);
    QCOMPARE(refused->end->error, std::optional<QString>("No builder."));
    QVERIFY(refused->events.empty());
}

void GatheringReaderTest::cancellingNeverWaitsForTheBuilder()
{
    // A builder that takes its time to stop: 300 ms after it sees its flag.
    std::atomic<bool> stopped = false;
    const GatheringReader::Builder slow = [&stopped](ProjectBuilder::Request r, GatheringReader::Clock) {
        const auto project = r.project;
        return ProjectBuilder::start(
            [&stopped](const ProjectBuilder::Channel& channel) -> std::string {
                channel.yield(Event{Event::Stage{"Reading"}});
                (void)testing::waitUntil([&] { return channel.cancelled(); });
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                stopped = true;
                throw CancellationError();
            },
            [project] {
                std::error_code ignored;
                std::filesystem::remove_all(project, ignored);
            });
    };
    const auto received = std::make_shared<Received>();
    const auto reader = GatheringReader::start(slow, request(folder_), now, receiver(received));
    QTRY_COMPARE(received->events.size(), std::size_t(1));

    QElapsedTimer clock;
    clock.start();
    reader->cancel();
    QVERIFY2(clock.elapsed() < 200, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(reader->cancelled());
    QVERIFY(!stopped);
    QTRY_VERIFY(received->end);
    QVERIFY(received->end->cancelled);
    QVERIFY(received->end->folderRemoved);
    QCOMPARE(received->end->error, std::nullopt);
    // The builder had stopped and removed its folder before the GUI thread heard of the end.
    QVERIFY(stopped);
    QVERIFY(!std::filesystem::exists(folder_));
    QCOMPARE(received->events.size(), std::size_t(1));
}

void GatheringReaderTest::aCancelAfterTheBuildsLastLookStillRemovesTheFolder()
{
    // The build is past its last look at the flag when the cancel comes, and ends normally.
    std::atomic<bool> release = false;
    const GatheringReader::Builder late = [&release](ProjectBuilder::Request, GatheringReader::Clock) {
        return ProjectBuilder::start([&release](const ProjectBuilder::Channel&) -> std::string {
            (void)testing::waitUntil([&] { return release.load(); });
            return "/output/trial/preview.jpg";
        });
    };
    for (const bool removeOnCancel : {true, false}) {
        std::filesystem::create_directories(folder_ / "data");
        release = false;
        auto r = request(folder_);
        r.removeProjectOnCancel = removeOnCancel;
        const auto received = std::make_shared<Received>();
        const auto reader = GatheringReader::start(late, r, now, receiver(received));
        reader->cancel();
        release = true;
        QTRY_VERIFY(received->end);
        QVERIFY(received->end->cancelled);
        QCOMPARE(received->end->folderRemoved, removeOnCancel);
        QVERIFY(received->events.empty());
        QCOMPARE(std::filesystem::exists(folder_), !removeOnCancel);
    }
}

void GatheringReaderTest::aCancelBeforeTheStreamExistsStopsItAtOnce()
{
    std::atomic<bool> release = false;
    ScriptedBuilds builds;
    const auto scripted = builds.builder();
    const GatheringReader::Builder held = [&release, scripted](ProjectBuilder::Request r, GatheringReader::Clock clock) {
        (void)testing::waitUntil([&] { return release.load(); });
        return scripted(std::move(r), std::move(clock));
    };
    const auto received = std::make_shared<Received>();
    const auto reader = GatheringReader::start(held, request(folder_), now, receiver(received));
    reader->cancel();
    release = true;
    QTRY_VERIFY(received->end);
    QVERIFY(received->end->cancelled);
    QVERIFY(received->end->folderRemoved);
    QVERIFY(builds.cancelled(0));
    QVERIFY(!std::filesystem::exists(folder_));
}

RIRAZOVAR_QT_TEST(GatheringReaderTest)

}  // namespace rirazovar

#include "gathering_reader_test.moc"
