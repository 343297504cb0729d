// The documents an edit or an import leaves, as the window receives them: read and compared on the
// worker that made the change, then announced on the GUI thread, only what changed and in reading order.
#include <QSignalSpy>
#include <QStringList>
#include <QTest>
#include <QThreadPool>
#include <chrono>
#include <filesystem>
#include <functional>
#include <utility>

#include "app/session/studio_session.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/image_fixtures.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::SessionProject;
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;

namespace {

// The session's announcements in the order they came, by the name of what changed.
class Announcements {
public:
    explicit Announcements(StudioSession& session)
    {
        const std::pair<const char*, void (StudioSession::*)()> changes[] = {
            {"job", &StudioSession::jobChanged},
            {"manifest", &StudioSession::manifestChanged},
            {"settings", &StudioSession::settingsChanged},
            {"layout", &StudioSession::layoutChanged},
            {"compositions", &StudioSession::compositionsChanged},
            {"removed", &StudioSession::removedChanged},
            {"videos", &StudioSession::videosChanged},
            {"loadError", &StudioSession::loadErrorChanged},
            {"selectedSlot", &StudioSession::selectedSlotChanged},
            {"printJob", &StudioSession::printJobChanged},
            {"notice", &StudioSession::noticeChanged},
            {"noticeUndoable", &StudioSession::noticeUndoableChanged},
        };
        for (const auto& [name, change] : changes)
            QObject::connect(&session, change, &session, [this, name] { names << name; });
    }
    QStringList names;
};

std::string paperOf(const JSON& layout) { return layout["paper"]->asString().value_or("none"); }

// Waits until every worker has ended, without handling what they sent to the GUI thread.
void waitForTheWorkers() { QThreadPool::globalInstance()->waitForDone(); }

}  // namespace

class ProjectReadingTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void readsTheDocumentsOnTheWorkerThatChangedThem();
    void announcesOnlyWhatChangedInReadingOrder();
    void aReloadMeanwhileLeavesTheNewestDocuments();
};

// The GUI thread reads nothing at the end of an edit or an import: the documents it publishes are those
// the worker read as the change ended, even when a file changed again before the GUI thread heard of
// it. The next reload reads that file.
void ProjectReadingTest::readsTheDocumentsOnTheWorkerThatChangedThem()
{
    testing::TemporaryHome home;
    const struct {
        const char* name;
        std::function<void(StudioSession&, SessionProject&)> change;
        std::string paperAtTheEnd;
    } cases[] = {
        {"an edit",
         [](StudioSession& session, SessionProject&) { session.run("render", JSON::object({{"paper", "A3"}})); }, "A3"},
        {"an import",
         [](StudioSession& session, SessionProject& project) {
             const fs::path photo = project.outside() / "new.jpg";
             testing::writeJpeg(photo, testing::sceneImage(5, 120, 90));
             session.importFiles({photo});
         },
         "A2"},
    };
    for (const auto& c : cases) {
        SessionProject project;
        FakeActions engine;
        engine.body = [&project](const auto&, const auto&) { project.setCurrentMember("paper", "A3"); };
        StudioSession session(project.root(), engine.call());
        QCOMPARE(paperOf(session.layout()), std::string("A2"));

        c.change(session, project);
        waitForTheWorkers();
        project.setCurrentMember("paper", "A1");
        QVERIFY2(testing::waitUntilIdle(session), c.name);
        QVERIFY2(!session.loadError(), c.name);
        QVERIFY2(paperOf(session.layout()) == c.paperAtTheEnd, c.name);
        session.reload();
        QVERIFY2(paperOf(session.layout()) == "A1", c.name);
    }
}

// Each document that changed is announced once, after the job and before the notice, in the order the
// documents are read; the others are not announced.
void ProjectReadingTest::announcesOnlyWhatChangedInReadingOrder()
{
    testing::TemporaryHome home;
    const struct {
        const char* name;
        std::function<void(SessionProject&)> write;
        QStringList announced;
    } cases[] = {
        {"nothing", [](SessionProject&) {}, {"job", "notice", "noticeUndoable"}},
        {"a new paper", [](SessionProject& p) { p.setCurrentMember("paper", "A3"); },
         {"job", "layout", "notice", "noticeUndoable"}},
        {"a removed photo",
         [](SessionProject& p) {
             p.removePhotos({"photo-05"});
             p.setCurrentMember("id", "r1");
         },
         {"job", "manifest", "layout", "removed", "notice", "noticeUndoable"}},
        {"a new name", [](SessionProject& p) { p.writeSettings(JSON::object({{"display_name", "Ben"}})); },
         {"job", "settings", "notice", "noticeUndoable"}},
        {"a saved composition",
         [](SessionProject& p) {
             p.store().saveComposition(p.current(), JSON("Summer"), "00112233445566778899aabb",
                                       std::chrono::system_clock::now());
         },
         {"job", "compositions", "notice", "noticeUndoable"}},
        {"a video", [](SessionProject& p) { p.write("data/videos/catalog.json", R"([{"id": "video-1"}])"); },
         {"job", "videos", "notice", "noticeUndoable"}},
        {"four tiles",
         [](SessionProject& p) { p.setTiles({"photo-00", "photo-01", "photo-02", "photo-03"}); },
         {"job", "layout", "selectedSlot", "notice", "noticeUndoable"}},
        // Read before the layout: the photo's new score is published, the layout and what follows are not.
        {"an unreadable layout",
         [](SessionProject& p) {
             p.setPhotoMember("photo-01", "score", 0.99);
             p.write("output/current.json", "{ not json");
         },
         {"job", "manifest", "loadError", "notice", "noticeUndoable"}},
    };
    for (const auto& c : cases) {
        SessionProject project;
        FakeActions engine;
        engine.body = [&project, write = c.write](const auto&, const auto&) { write(project); };
        StudioSession session(project.root(), engine.call());
        session.setSelectedSlot(10);
        session.setNoticeUndoable(true);
        Announcements announcements(session);

        session.run("render", JSON::object());
        QVERIFY2(testing::waitUntilIdle(session), c.name);
        QVERIFY2(announcements.names == QStringList{"job"} + c.announced,
                 qPrintable(QString(c.name) + ": " + announcements.names.join(", ")));
        QVERIFY2(session.job() == (Job{false, "Saved", std::nullopt, std::nullopt}), c.name);
        QVERIFY2(session.notice() == (Notice{"Saved", false}), c.name);
        if (session.loadError())
            continue;
        // What the window now shows is what the files say.
        StudioSession fresh(project.root());
        QVERIFY2(session.manifest() == fresh.manifest(), c.name);
        QVERIFY2(session.settings() == fresh.settings(), c.name);
        QVERIFY2(session.layout() == fresh.layout(), c.name);
        QVERIFY2(session.compositions() == fresh.compositions(), c.name);
        QVERIFY2(session.removed() == fresh.removed(), c.name);
        QVERIFY2(session.videos() == fresh.videos(), c.name);
    }
}

// A reload on the GUI thread while an edit runs is newer than what the edit began from, and a reload
// after the edit's worker read is newer than that reading: either way the session ends with what the
// files say last.
void ProjectReadingTest::aReloadMeanwhileLeavesTheNewestDocuments()
{
    testing::TemporaryHome home;
    {
        SessionProject project;
        const double score = *project.photo("photo-02")["score"]->asDouble();
        FakeActions engine;
        engine.held = true;
        // The edit puts back the score the edit began from.
        engine.body = [&project, score](const auto&, const auto&) { project.setPhotoMember("photo-02", "score", score); };
        StudioSession session(project.root(), engine.call());
        session.run("render", JSON::object());
        project.setPhotoMember("photo-02", "score", 0.01);
        session.reload();
        QCOMPARE(*(*session.manifest()["photos"]->asArray())[2]["score"]->asDouble(), 0.01);
        QSignalSpy manifests(&session, &StudioSession::manifestChanged);
        engine.release();
        QVERIFY(testing::waitUntilIdle(session));
        QCOMPARE(*(*session.manifest()["photos"]->asArray())[2]["score"]->asDouble(), score);
        QCOMPARE(manifests.count(), 1);
    }
    {
        SessionProject project;
        FakeActions engine;
        engine.body = [&project](const auto&, const auto&) { project.setCurrentMember("paper", "A3"); };
        StudioSession session(project.root(), engine.call());
        session.run("render", JSON::object());
        waitForTheWorkers();
        project.setCurrentMember("paper", "A1");
        session.reload();
        QSignalSpy layouts(&session, &StudioSession::layoutChanged);
        QVERIFY(testing::waitUntilIdle(session));
        QCOMPARE(paperOf(session.layout()), std::string("A1"));
        QCOMPARE(layouts.count(), 0);
        QCOMPARE(session.job(), (Job{false, "Saved", std::nullopt, std::nullopt}));
        QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Saved", false}));
    }
}

RIRAZOVAR_QT_TEST(ProjectReadingTest)

}  // namespace rirazovar

#include "project_reading_test.moc"
