#include <QSignalSpy>
#include <QTest>

#include "app/session/studio_session.h"
#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

using testing::FakeActions;
using testing::photoRecord;
using testing::SessionProject;
using testing::uploadRecord;
using Notice = StudioSession::Notice;
using PhotoIDs = StudioSession::PhotoIDs;

namespace {

// The poster of these tests: five tiles t0…t4 in the layout "layout-1", and beside them the photos and
// uploads each test lists.
void writePoster(const SessionProject& project, JSON::Array others)
{
    JSON::Array photos;
    for (const char* id : {"t0", "t1", "t2", "t3", "t4"})
        photos.push_back(photoRecord(id));
    for (JSON& other : others)
        photos.push_back(std::move(other));
    project.setPhotos(std::move(photos));
    project.setTiles({"t0", "t1", "t2", "t3", "t4"});
    project.setCurrentMember("id", "layout-1");
}

JSON::Array staged(std::initializer_list<const char*> ids)
{
    JSON::Array uploads;
    for (const char* id : ids)
        uploads.push_back(uploadRecord(id, "staged"));
    return uploads;
}

// What the engine does with the two actions of these tests: "replace" puts the photo into the tile,
// "stage-photo" gives the upload its status.
void actLikeTheEngine(const SessionProject& project, const StudioSession::ActionRequest& request)
{
    if (request.action == "replace") {
        JSON layout = project.current();
        JSON::Array tiles(arrayMember(layout, "tiles").begin(), arrayMember(layout, "tiles").end());
        tiles[static_cast<std::size_t>(*request.payload["slot"]->asInt())].set("id", *request.payload["replacement"]);
        layout.set("tiles", JSON(std::move(tiles)));
        project.setCurrent(layout);
    } else if (request.action == "stage-photo") {
        JSON::Array photos;
        const JSON manifest = project.store().rawManifest();
        for (const JSON& photo : arrayMember(manifest, "photos")) {
            JSON changed = photo;
            if (photo["id"] == request.payload["id"])
                changed.set("upload_status", *request.payload["status"]);
            photos.push_back(std::move(changed));
        }
        project.setPhotos(std::move(photos));
    }
}

FakeActions engineFor(const SessionProject& project)
{
    FakeActions engine;
    engine.body = [&project](const StudioSession::ActionRequest& request, const auto&) { actLikeTheEngine(project, request); };
    return engine;
}

std::string text(const JSON& value) { return value.pythonFileText(); }

}  // namespace

class StudioSessionFocusTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void swapsAWaitingPhotoIntoTheTileClicked();
    void aClickSelectsATileOrNothing();
    void focusesATileOrAPhotoForReview();
    void stepsThroughTheBucketUnderReview();
    void stagesTheReviewedUploadAndGoesOn();
    void sortsUploadsIntoBuckets();
    void showsTheSelectionPanelAndTheFocusedPhoto();
};

void StudioSessionFocusTest::swapsAWaitingPhotoIntoTheTileClicked()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePoster(project, staged({"u1", "u2", "u3"}));
    FakeActions engine = engineFor(project);
    StudioSession session(project.root(), engine.call());
    session.setSelection({"t1", "u2"});
    session.setSelectedSlot(2);

    session.beginSwap("u1");
    QCOMPARE(session.swapIncoming(), std::optional<std::string>("u1"));
    QCOMPARE(session.requestedTab(), std::optional<QString>("mosaic"));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Click the photograph in the mosaic you want to replace.", false}));
    QVERIFY(!session.noticeUndoable());
    QVERIFY(session.selection().empty());
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());

    // No slot: the photo keeps waiting.
    session.selectTile(std::nullopt);
    QVERIFY(!session.job().busy);
    QCOMPARE(session.swapIncoming(), std::optional<std::string>("u1"));

    // Slot 3: "replace"; two uploads still wait in To review, so the review goes on with the first.
    session.setRequestedTab(std::nullopt);
    session.selectTile(3);
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(engine.calls().size(), std::size_t{1});
    QCOMPARE(engine.calls()[0].action, std::string("replace"));
    QCOMPARE(text(engine.calls()[0].payload), text(JSON::object({{"slot", 3}, {"replacement", "u1"}, {"layout_id", "layout-1"}})));
    QCOMPARE(session.swapIncoming(), std::optional<std::string>());
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());
    QCOMPARE(session.reviewingID(), std::optional<std::string>("u2"));
    QCOMPARE(session.requestedTab(), std::optional<QString>("uploads"));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Replaced", false}));
    QVERIFY(session.noticeUndoable());

    // The last uploads: nothing waits afterwards, and the layout has no id of text.
    project.setPhotos({photoRecord("t0"), photoRecord("t1"), uploadRecord("u9", "staged")});
    project.setCurrentMember("id", 42);
    session.reload();
    session.setRequestedTab(std::nullopt);
    session.beginSwap("u9");
    session.selectTile(0);
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(text(engine.calls()[1].payload), text(JSON::object({{"slot", 0}, {"replacement", "u9"}, {"layout_id", ""}})));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Replaced. All new uploads have been reviewed.", false}));
    QVERIFY(session.noticeUndoable());
    QCOMPARE(session.requestedTab(), std::optional<QString>("mosaic"));  // only beginSwap asked for a tab
    QCOMPARE(session.reviewingID(), std::optional<std::string>());

    // A refused swap: the photo keeps waiting, the tile stays selected.
    FakeActions refusing;
    refusing.body = [](const auto&, const auto&) { throw EngineError("The mosaic changed."); };
    session.runAction = refusing.call();
    session.beginSwap("t0");
    session.setSelectedSlot(1);
    session.swapPhoto("t0", 1, "layout-1");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.swapIncoming(), std::optional<std::string>("t0"));
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>(1));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"The mosaic changed.", true}));
}

void StudioSessionFocusTest::aClickSelectsATileOrNothing()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePoster(project, {photoRecord("p")});
    FakeActions engine;
    engine.held = true;
    StudioSession session(project.root(), engine.call());
    const struct {
        std::optional<std::int64_t> clicked;
        std::optional<std::int64_t> selected;
    } cases[] = {{2, 2}, {0, 0}, {4, 4}, {5, std::nullopt}, {-1, std::nullopt}, {std::nullopt, std::nullopt}};
    for (const auto& c : cases) {
        const QByteArray name = c.clicked ? QByteArray::number(*c.clicked) : QByteArray("none");
        session.setSelectedSlot(3);
        session.setReviewingID("p");
        session.setSelection({"p", "t1"});
        session.selectTile(c.clicked);
        QVERIFY2(session.selectedSlot() == c.selected, name.constData());
        QVERIFY2(!session.reviewingID() && session.selection().empty(), name.constData());
    }

    // Ignored while a job runs.
    session.run("render", JSON::object());
    session.setSelection({"p"});
    session.selectTile(1);
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());
    QCOMPARE(session.selection(), PhotoIDs{"p"});
    engine.release();
    QVERIFY(testing::waitUntilIdle(session));
}

void StudioSessionFocusTest::focusesATileOrAPhotoForReview()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePoster(project, {photoRecord("p")});
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    session.setSelection({"p", "t0"});
    session.setSwapIncoming("p");

    session.focus("t2");  // on a tile
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>(2));
    QCOMPARE(session.reviewingID(), std::optional<std::string>());
    QCOMPARE(session.swapIncoming(), std::optional<std::string>());
    session.focus("p");  // on no tile
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());
    QCOMPARE(session.reviewingID(), std::optional<std::string>("p"));
    session.focus("nowhere");  // no such photo: reviewed all the same
    QCOMPARE(session.reviewingID(), std::optional<std::string>("nowhere"));
    QCOMPARE(session.selection(), (PhotoIDs{"p", "t0"}));

    // Not while edits wait for the print.
    session.setPrintJob(JSON::object({{"status", "rendering"}}));
    session.setSwapIncoming("p");
    session.focus("t1");
    QCOMPARE(session.reviewingID(), std::optional<std::string>("nowhere"));
    QCOMPARE(session.swapIncoming(), std::optional<std::string>("p"));
    QVERIFY(!session.notice());
}

void StudioSessionFocusTest::stepsThroughTheBucketUnderReview()
{
    testing::TemporaryHome home;
    SessionProject project;
    JSON::Array others = staged({"s1", "s2", "s3", "s4", "s5"});
    others.push_back(uploadRecord("alone", "later"));
    others.push_back(photoRecord("p"));
    writePoster(project, std::move(others));
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const struct {
        const char* reviewing;
        std::int64_t step;
        const char* next;
    } cases[] = {
        {"s1", -1, "s5"}, {"s5", 1, "s1"}, {"s2", 1, "s3"}, {"s3", -1, "s2"}, {"s2", 6, "s3"}, {"s2", -7, "s5"},
        {"alone", 1, "alone"}, {"alone", -1, "alone"},
    };
    for (const auto& c : cases) {
        session.setReviewingID(std::string(c.reviewing));
        session.stepReview(c.step);
        QVERIFY2(session.reviewingID() == std::optional<std::string>(c.next),
                 qPrintable(QString("%1 by %2: %3").arg(c.reviewing).arg(c.step).arg(session.reviewingID().value_or("none").c_str())));
    }

    // Nothing under review, or a photo the manifest does not list: nothing moves.
    session.setReviewingID(std::nullopt);
    session.stepReview(1);
    QCOMPARE(session.reviewingID(), std::optional<std::string>());
    session.setReviewingID("gone");
    session.stepReview(1);
    QCOMPARE(session.reviewingID(), std::optional<std::string>("gone"));
    QVERIFY(engine.calls().empty());
}

void StudioSessionFocusTest::stagesTheReviewedUploadAndGoesOn()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePoster(project, staged({"s1", "s2", "s3", "s4", "s5"}));
    FakeActions engine = engineFor(project);
    StudioSession session(project.root(), engine.call());

    // The third of five: the review goes on with the upload now third in To review.
    session.focus("s3");
    session.stageReviewedPhoto("later");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(engine.calls()[0].action, std::string("stage-photo"));
    QCOMPARE(text(engine.calls()[0].payload), text(JSON::object({{"id", "s3"}, {"status", "later"}})));
    QCOMPARE(session.reviewingID(), std::optional<std::string>("s4"));
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Saved", false}));

    // The last: the new last one.
    session.focus("s5");
    session.stageReviewedPhoto("later");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.reviewingID(), std::optional<std::string>("s4"));

    // Back from Later, the only one there: the review of Later ends.
    session.focus("s3");
    session.stageReviewedPhoto("staged");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.reviewingID(), std::optional<std::string>("s5"));  // s5 is still in Later
    session.stageReviewedPhoto("staged");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.reviewingID(), std::optional<std::string>());
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());
    QCOMPARE(engine.calls().size(), std::size_t{4});

    // A refusal leaves the review where it was.
    FakeActions refusing;
    refusing.body = [](const auto&, const auto&) { throw EngineError("Choose an uploaded photo and To review or Later."); };
    session.runAction = refusing.call();
    session.focus("s2");
    session.stageReviewedPhoto("later");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.reviewingID(), std::optional<std::string>("s2"));

    // Nothing under review, or not in the manifest: nothing is sent.
    session.setReviewingID(std::nullopt);
    session.stageReviewedPhoto("later");
    session.setReviewingID("gone");
    session.stageReviewedPhoto("later");
    QVERIFY(!session.job().busy);
    QCOMPARE(refusing.calls().size(), std::size_t{1});
}

void StudioSessionFocusTest::sortsUploadsIntoBuckets()
{
    testing::TemporaryHome home;
    SessionProject project;
    JSON tiled = uploadRecord("t3", "staged");
    JSON noStatus = JSON::object({{"id", "none"}, {"source_kind", "upload"}});
    JSON numberStatus = JSON::object({{"id", "number"}, {"source_kind", "upload"}, {"upload_status", 1}});
    writePoster(project, {uploadRecord("a", "staged"), uploadRecord("b", "approved"), uploadRecord("c", "later"),
                          uploadRecord("d", "Staged"), photoRecord("p"), uploadRecord("e", "staged")});
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const struct {
        JSON record;
        const char* bucket;
    } cases[] = {
        {tiled, "used"},
        {uploadRecord("a", "staged"), "staged"},
        {uploadRecord("b", "approved"), "later"},
        {uploadRecord("c", "later"), "later"},
        {uploadRecord("d", "Staged"), "later"},
        {noStatus, "later"},
        {numberStatus, "later"},
        {uploadRecord("t0", "later"), "used"},
        {JSON::object({{"source_kind", "upload"}, {"upload_status", "staged"}}), "staged"},  // no id: no tile shows it
    };
    for (const auto& c : cases)
        QVERIFY2(session.bucket(c.record) == c.bucket, text(c.record).c_str());

    const auto ids = [](const std::vector<JSON>& records) {
        std::vector<std::string> list;
        for (const JSON& record : records)
            list.push_back(stringMember(record, "id").value_or("?"));
        return list;
    };
    QCOMPARE(ids(session.uploads("staged")), (std::vector<std::string>{"a", "e"}));
    QCOMPARE(ids(session.uploads("later")), (std::vector<std::string>{"b", "c", "d"}));
    QCOMPARE(ids(session.uploads("used")), std::vector<std::string>{});
    QCOMPARE(ids(session.uploads("Staged")), std::vector<std::string>{});
    QCOMPARE(ids(session.uploads("photos")), std::vector<std::string>{});

    // An upload a tile shows is used, whatever its status.
    project.setTiles({"t0", "b", "a"});
    session.reload();
    QCOMPARE(ids(session.uploads("used")), (std::vector<std::string>{"a", "b"}));
    QCOMPARE(ids(session.uploads("staged")), std::vector<std::string>{"e"});
}

void StudioSessionFocusTest::showsTheSelectionPanelAndTheFocusedPhoto()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePoster(project, {photoRecord("p")});
    project.removePhotos({"gone"});
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const struct {
        PhotoIDs selection;
        bool panel;
    } panels[] = {
        {{}, false}, {{"p"}, false}, {{"t1"}, false}, {{"gone"}, true}, {{"nowhere"}, true}, {{"p", "t1"}, true}, {{"p", "gone"}, true},
    };
    for (const auto& c : panels) {
        session.setSelection(c.selection);
        const std::string name = std::to_string(c.selection.size()) + (c.selection.empty() ? "" : " " + *c.selection.begin());
        QVERIFY2(session.showsSelectionPanel() == c.panel, name.c_str());
        QVERIFY2(session.drawerOpen() == c.panel, name.c_str());
    }

    session.setSelection({});
    const struct {
        std::optional<std::int64_t> slot;
        std::optional<std::string> reviewing;
        std::optional<std::string> focused;
    } focuses[] = {
        {2, std::nullopt, "t2"},
        {2, "p", "t2"},
        {5, "p", "p"},  // past the end of the tiles
        {-1, "p", "p"},
        {5, std::nullopt, std::nullopt},
        {std::nullopt, "p", "p"},
        {std::nullopt, std::nullopt, std::nullopt},
    };
    for (const auto& c : focuses) {
        session.setSelectedSlot(c.slot);
        session.setReviewingID(c.reviewing);
        const QString name = QString("slot %1, reviewing %2").arg(c.slot.value_or(99)).arg(c.reviewing.value_or("none").c_str());
        QVERIFY2(session.focusedPhotoID() == c.focused, qPrintable(name));
        QVERIFY2(session.drawerOpen() == (c.slot || c.reviewing), qPrintable(name));
    }

    // A tile whose id is no text shows no photo.
    project.setCurrent([&] {
        JSON layout = project.current();
        layout.set("tiles", JSON::array({JSON::object({{"id", 7}}), JSON::object({{"id", "t1"}})}));
        return layout;
    }());
    session.reload();
    QCOMPARE(session.photoID(0), std::optional<std::string>());
    QCOMPARE(session.photoID(1), std::optional<std::string>("t1"));
    QCOMPARE(session.photoID(2), std::optional<std::string>());
    QCOMPARE(session.slot("t1"), std::optional<std::int64_t>(1));
    QCOMPARE(session.slot("7"), std::optional<std::int64_t>());
    session.setSelectedSlot(0);
    session.setReviewingID("p");
    QCOMPARE(session.focusedPhotoID(), std::optional<std::string>("p"));
}

RIRAZOVAR_QT_TEST(StudioSessionFocusTest)

}  // namespace rirazovar

#include "studio_session_focus_test.moc"
