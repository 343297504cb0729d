#include <QTest>
#include <functional>

#include "app/base/interface_language.h"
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
using Job = StudioSession::Job;
using Notice = StudioSession::Notice;
using PhotoIDs = StudioSession::PhotoIDs;

namespace {

// The poster of these tests: tiles t0…t3 in the layout "layout-1"; off-c, off-a and off-b (in this
// order) on no tile; gone-a and gone-b removed.
void writePhotosPoster(const SessionProject& project)
{
    project.setPhotos({photoRecord("t0"), photoRecord("t1"), photoRecord("t2"), photoRecord("t3"), photoRecord("off-c"),
                       photoRecord("off-a"), photoRecord("off-b")});
    project.setTiles({"t0", "t1", "t2", "t3"});
    project.setCurrentMember("id", "layout-1");
    project.removePhotos({"gone-a", "gone-b"});
}

// The layout's id: a value, or none for a layout without one.
void setLayoutID(const SessionProject& project, const std::optional<JSON>& id)
{
    JSON layout = project.current();
    if (id)
        layout.set("id", *id);
    else
        layout.remove("id");
    project.setCurrent(layout);
}

std::string fileText(const JSON& value) { return value.pythonFileText(); }

JSON ids(std::initializer_list<const char*> list)
{
    JSON::Array texts;
    for (const char* id : list)
        texts.emplace_back(id);
    return JSON(std::move(texts));
}

// Removes photos from the manifest, as the removal actions do.
void withoutPhotos(const SessionProject& project, const JSON& removed)
{
    JSON::Array kept;
    const JSON manifest = project.store().rawManifest();
    for (const JSON& photo : arrayMember(manifest, "photos")) {
        bool gone = false;
        for (const JSON& id : *removed.asArray())
            gone = gone || photo["id"] == id;
        if (!gone)
            kept.push_back(photo);
    }
    project.setPhotos(std::move(kept));
}

}  // namespace

class StudioSessionPhotosTest : public QObject {
    Q_OBJECT
private slots:
    // English's catalogue gives the texts with a count their singular.
    void initTestCase() { installInterfaceLanguage("en"); }
    void cleanup() { testing::settle(); }

    void sendsEachEditAsItsAction();
    void sendsNothingWhenNothingQualifiesOrEditsWait();
    void replacesATileOnlyAsTheCallerSawIt();
    void gathersRemovalsMadeWhileAnActionRuns();
    void emptiesRemovingNowAfterAFailure();
    void clearsTheFocusOfARemovedPhoto();
    void offersCandidatesForATile();
};

void StudioSessionPhotosTest::sendsEachEditAsItsAction()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePhotosPoster(project);
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const PhotoIDs selected{"off-a", "gone-a", "t0"};
    const struct {
        const char* name;
        std::optional<JSON> layoutID;
        std::function<void(StudioSession&)> act;
        const char* action;
        JSON payload;
        QString notice;
        bool undoable;
        PhotoIDs selectionAfter;
    } cases[] = {
        {"add", "layout-1", [](StudioSession& s) { s.addPhotos({"off-b", "off-c", "t1", "nope"}); }, "add-photos",
         JSON::object({{"ids", ids({"off-c", "off-b"})}, {"layout_id", "layout-1"}}),
         "Added 2 photos to the mosaic. Undo takes them out again.", false, {}},
        {"add, layout id a number", 7, [](StudioSession& s) { s.addPhotos({"off-a"}); }, "add-photos",
         JSON::object({{"ids", ids({"off-a"})}, {"layout_id", 7}}), "Added 1 photo to the mosaic. Undo takes them out again.",
         false, {}},
        {"replace, the engine chooses", "layout-1", [](StudioSession& s) { s.replaceSelectedTile(std::nullopt); }, "replace",
         JSON::object({{"slot", 2}, {"layout_id", "layout-1"}}), "Replaced", true, selected},
        {"replace with a photo", "layout-1", [](StudioSession& s) { s.replaceSelectedTile("off-a"); }, "replace",
         JSON::object({{"slot", 2}, {"layout_id", "layout-1"}, {"replacement", "off-a"}}), "Replaced", true, selected},
        {"replace, no layout id", std::nullopt, [](StudioSession& s) { s.replaceSelectedTile("off-a"); }, "replace",
         JSON::object({{"slot", 2}, {"layout_id", JSON()}, {"replacement", "off-a"}}), "Replaced", true, selected},
        {"replace a tile seen", "layout-1",
         [](StudioSession& s) { QVERIFY(s.replaceTile(JSON::object({{"slot", 1}, {"id", "t1"}}), "off-a", "layout-1")); },
         "replace", JSON::object({{"slot", 1}, {"replacement", "off-a"}, {"layout_id", "layout-1"}}),
         "Replaced. All new uploads have been reviewed.", true, selected},
        {"remove a tile's photo", "layout-1", [](StudioSession& s) { s.removePhoto("t2"); }, "remove-photo",
         JSON::object({{"id", "t2"}, {"layout_id", "layout-1"}}), "Removed 1 photo. 1 tile in the mosaic now shows another photo.",
         true, selected},
        {"remove a photo on no tile", "layout-1", [](StudioSession& s) { s.removePhoto("off-a"); }, "remove-photo",
         JSON::object({{"id", "off-a"}, {"layout_id", "layout-1"}}), "Removed 1 photo.", true, selected},
        {"remove, no layout id", std::nullopt, [](StudioSession& s) { s.removePhoto("t1"); }, "remove-photo",
         JSON::object({{"id", "t1"}, {"layout_id", JSON()}}), "Removed 1 photo. 1 tile in the mosaic now shows another photo.",
         true, selected},
        {"remove a set", "layout-1", [](StudioSession& s) { s.removePhotos({"t0", "off-b", "nope"}); }, "remove-photos",
         JSON::object({{"ids", ids({"off-b", "t0"})}, {"layout_id", "layout-1"}}),
         "Removed 2 photos. 1 tile in the mosaic now shows another photo.", true, {"off-a", "gone-a"}},
        {"remove a set, layout id text", JSON("7"), [](StudioSession& s) { s.removePhotos({"off-c"}); }, "remove-photos",
         JSON::object({{"ids", ids({"off-c"})}, {"layout_id", "7"}}), "Removed 1 photo.", true, selected},
        {"restore", "layout-1", [](StudioSession& s) { s.restorePhotos({"gone-b", "gone-a", "t0"}); }, "restore-photos",
         JSON::object({{"ids", ids({"gone-a", "gone-b"})}}), "Restored 2 photos.", false, {"off-a", "t0"}},
        {"put back", "layout-1", [](StudioSession& s) { s.putBack({"t0", "zz"}); }, "put-back",
         JSON::object({{"ids", ids({"t0", "zz"})}}), "Put 2 photos back among the choices.", false, {"off-a", "gone-a"}},
        // Sorted by code point, which UTF-16 order is not: "～" (U+FF5E) before "😀" (U+1F600).
        {"put back, code point order", "layout-1", [](StudioSession& s) { s.putBack({"😀", "é", "z", "Z", "a", "～"}); },
         "put-back", JSON::object({{"ids", ids({"Z", "a", "z", "é", "～", "😀"})}}), "Put 6 photos back among the choices.",
         false, selected},
    };
    for (const auto& c : cases) {
        setLayoutID(project, c.layoutID);
        session.reload();
        session.setSelection(selected);
        session.setSelectedSlot(2);
        session.setNotice(std::nullopt);
        const std::size_t before = engine.calls().size();
        c.act(session);
        QVERIFY2(testing::waitUntilIdle(session), c.name);
        const auto calls = engine.calls();
        QVERIFY2(calls.size() == before + 1, c.name);
        QVERIFY2(calls.back().action == c.action, c.name);
        QVERIFY2(fileText(calls.back().payload) == fileText(c.payload), (c.name + (": " + fileText(calls.back().payload))).c_str());
        QVERIFY2(session.notice() == (Notice{c.notice, false}), qPrintable(c.name + (": " + session.notice().value_or(Notice{}).text)));
        QVERIFY2(session.noticeUndoable() == c.undoable, c.name);
        QVERIFY2(session.selection() == c.selectionAfter, c.name);
    }
}

void StudioSessionPhotosTest::sendsNothingWhenNothingQualifiesOrEditsWait()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePhotosPoster(project);
    FakeActions engine;
    engine.held = true;
    StudioSession session(project.root(), engine.call());
    const struct {
        const char* name;
        std::function<void(StudioSession&)> act;
    } nothing[] = {
        {"add photos on tiles or unknown", [](StudioSession& s) { s.addPhotos({"t0", "nope"}); }},
        {"add nothing", [](StudioSession& s) { s.addPhotos({}); }},
        {"restore photos not removed", [](StudioSession& s) { s.restorePhotos({"t0", "off-a", "nope"}); }},
        {"put nothing back", [](StudioSession& s) { s.putBack({}); }},
        {"remove unknown photos", [](StudioSession& s) { s.removePhotos({"nope", "gone-a"}); }},
        {"replace no selected tile", [](StudioSession& s) { s.replaceSelectedTile("off-a"); }},
        {"flush nothing", [](StudioSession& s) { s.flushPendingRemovals(); }},
    };
    for (const auto& c : nothing) {
        c.act(session);
        QVERIFY2(!session.job().busy && engine.calls().empty() && session.pendingRemoval().empty(), c.name);
    }

    // While the print is busy, or an action runs, the photo operations that need edits do nothing and
    // say nothing.
    const struct {
        const char* name;
        std::function<void(StudioSession&)> act;
    } waiting[] = {
        {"add", [](StudioSession& s) { s.addPhotos({"off-a"}); }},
        {"remove one", [](StudioSession& s) { s.removePhoto("off-a"); }},
        {"restore", [](StudioSession& s) { s.restorePhotos({"gone-a"}); }},
        {"put back", [](StudioSession& s) { s.putBack({"t0"}); }},
        {"focus", [](StudioSession& s) { s.focus("off-a"); }},
        {"import", [&project](StudioSession& s) { s.importFiles({project.outside()}); }},
    };
    session.setPrintJob(JSON::object({{"status", "preparing"}}));
    for (const auto& c : waiting) {
        c.act(session);
        QVERIFY2(!session.job().busy && engine.calls().empty() && !session.notice() && !session.reviewingID(), c.name);
    }
    session.setPrintJob(std::nullopt);
    session.run("render", JSON::object());
    QTRY_COMPARE(engine.calls().size(), std::size_t{1});
    const Job running = session.job();
    for (const auto& c : waiting) {
        c.act(session);
        QVERIFY2(session.job() == running && engine.calls().size() == 1 && !session.notice() && !session.reviewingID(), c.name);
    }
    engine.release();
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(engine.calls().size(), std::size_t{1});
}

void StudioSessionPhotosTest::replacesATileOnlyAsTheCallerSawIt()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePhotosPoster(project);
    project.setCurrent([&] {
        JSON layout = project.current();
        JSON::Array tiles(arrayMember(layout, "tiles").begin(), arrayMember(layout, "tiles").end());
        tiles[3] = JSON::object({{"x", 1}});  // a tile without an id
        layout.set("tiles", JSON(std::move(tiles)));
        return layout;
    }());
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const struct {
        const char* name;
        JSON tile;
        const char* layoutID;
        bool sent;
    } cases[] = {
        {"another layout", JSON::object({{"slot", 1}, {"id", "t1"}}), "layout-0", false},
        {"slot past the end", JSON::object({{"slot", 4}, {"id", "t1"}}), "layout-1", false},
        {"negative slot", JSON::object({{"slot", -1}, {"id", "t1"}}), "layout-1", false},
        {"slot as text", JSON::object({{"slot", "1"}, {"id", "t1"}}), "layout-1", false},
        {"slot not whole", JSON::object({{"slot", 1.5}, {"id", "t1"}}), "layout-1", false},
        {"no slot", JSON::object({{"id", "t1"}}), "layout-1", false},
        {"another photo there now", JSON::object({{"slot", 1}, {"id", "t2"}}), "layout-1", false},
        {"no id seen, one there", JSON::object({{"slot", 1}}), "layout-1", false},
        {"an id seen, none there", JSON::object({{"slot", 3}, {"id", "t3"}}), "layout-1", false},
        {"no id seen, none there", JSON::object({{"slot", 3}}), "layout-1", true},
        {"as seen", JSON::object({{"slot", 0}, {"id", "t0"}}), "layout-1", true},
    };
    for (const auto& c : cases) {
        const std::size_t before = engine.calls().size();
        QVERIFY2(session.replaceTile(c.tile, "off-a", c.layoutID) == c.sent, c.name);
        QVERIFY(testing::waitUntilIdle(session));
        QVERIFY2(engine.calls().size() == before + (c.sent ? 1 : 0), c.name);
    }
    QCOMPARE(fileText(engine.calls().back().payload), fileText(JSON::object({{"slot", 0}, {"replacement", "off-a"}, {"layout_id", "layout-1"}})));
}

void StudioSessionPhotosTest::gathersRemovalsMadeWhileAnActionRuns()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePhotosPoster(project);
    FakeActions engine;
    engine.held = true;
    StudioSession session(project.root(), engine.call());
    session.run("render", JSON::object());
    session.setSelection({"t1", "off-a", "off-c"});
    session.setSelectedSlot(1);

    session.removePhotos({"t1"});
    QCOMPARE(session.pendingRemoval(), PhotoIDs{"t1"});
    QCOMPARE(session.selection(), (PhotoIDs{"off-a", "off-c"}));
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>());  // the photo in focus went
    session.setReviewingID("off-c");
    session.removePhotos({"off-b", "off-a", "nope"});
    QCOMPARE(session.reviewingID(), std::optional<std::string>("off-c"));  // another photo stays in focus
    session.removePhotos({"t1"});
    QCOMPARE(session.pendingRemoval(), (PhotoIDs{"off-a", "off-b", "t1"}));
    QTRY_COMPARE(engine.calls().size(), std::size_t{1});

    // The action ends: one removal carries them all, sorted.
    engine.release();
    QTRY_COMPARE(engine.calls().size(), std::size_t{2});
    QCOMPARE(engine.calls()[1].action, std::string("remove-photos"));
    QCOMPARE(fileText(engine.calls()[1].payload), fileText(JSON::object({{"ids", ids({"off-a", "off-b", "t1"})}, {"layout_id", "layout-1"}})));
    QTRY_COMPARE(session.removingNow(), (PhotoIDs{"off-a", "off-b", "t1"}));
    QVERIFY(session.pendingRemoval().empty());

    // A removal under way is not sent twice; a new one waits for it.
    session.removePhotos({"t1", "off-b"});
    QVERIFY(session.pendingRemoval().empty());
    session.removePhotos({"off-c"});
    QCOMPARE(session.pendingRemoval(), PhotoIDs{"off-c"});
    engine.release();
    QTRY_COMPARE(engine.calls().size(), std::size_t{3});
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Removed 3 photos. 1 tile in the mosaic now shows another photo.", false}));
    QVERIFY(session.noticeUndoable());
    QCOMPARE(fileText(engine.calls()[2].payload), fileText(JSON::object({{"ids", ids({"off-c"})}, {"layout_id", "layout-1"}})));
    QCOMPARE(session.removingNow(), PhotoIDs{"off-c"});
    engine.release();
    QVERIFY(testing::waitUntilIdle(session));
    QTRY_VERIFY(session.removingNow().empty());
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Removed 1 photo.", false}));
}

void StudioSessionPhotosTest::emptiesRemovingNowAfterAFailure()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePhotosPoster(project);
    FakeActions engine;
    engine.body = [](const auto&, const auto&) { throw EngineError("The mosaic changed. Refresh before removing photos."); };
    StudioSession session(project.root(), engine.call());
    session.removePhotos({"t0", "off-a"});
    QCOMPARE(session.removingNow(), (PhotoIDs{"off-a", "t0"}));
    QVERIFY(testing::waitUntilIdle(session));
    QVERIFY(session.removingNow().empty());
    QVERIFY(session.pendingRemoval().empty());
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"The mosaic changed. Refresh before removing photos.", true}));
    QVERIFY(!session.noticeUndoable());

    // Refused at once, while the print is busy: the same.
    session.setPrintJob(JSON::object({{"status", "queued"}}));
    session.removePhotos({"off-b"});
    QVERIFY(session.removingNow().empty());
    QVERIFY(session.pendingRemoval().empty());
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Pause the print worker to edit the mosaic.", true}));
    QCOMPARE(engine.calls().size(), std::size_t{1});
}

void StudioSessionPhotosTest::clearsTheFocusOfARemovedPhoto()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePhotosPoster(project);
    FakeActions engine;
    engine.body = [&project](const StudioSession::ActionRequest& request, const auto&) {
        withoutPhotos(project, JSON::array({*request.payload["id"]}));
    };
    StudioSession session(project.root(), engine.call());
    session.focus("off-a");
    session.setSelection({"t0"});
    session.removePhoto("off-a");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.reviewingID(), std::optional<std::string>());
    QVERIFY(session.selection().empty());

    // Another photo in focus stays.
    session.focus("t1");
    session.setSelection({"t0"});
    session.removePhoto("off-b");
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>(1));
    QCOMPARE(session.selection(), PhotoIDs{"t0"});
    QCOMPARE(session.notice(), std::optional<Notice>(Notice{"Removed 1 photo.", false}));
}

void StudioSessionPhotosTest::offersCandidatesForATile()
{
    testing::TemporaryHome home;
    SessionProject project;
    writePhotosPoster(project);
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    const auto scored = [](JSON record, double score) {
        record.set("score", score);
        return record;
    };
    JSON favourite = scored(photoRecord("fav"), 0.2);
    favourite.set("favorite", true);
    // Written after opening, so that the upload without a status keeps none.
    project.setPhotos({
        photoRecord("t0"),
        scored(photoRecord("plain"), 0.5),
        scored(uploadRecord("up-staged", "staged"), 0.9),
        scored(uploadRecord("up-later", "later"), 0.9),
        scored(JSON::object({{"id", "up-none"}, {"source_kind", "upload"}}), 0.9),
        scored(uploadRecord("up-ok", "approved"), 0.1),
        scored(photoRecord("ex"), 0.95),
        favourite,
        scored(JSON::object({{"id", "library"}, {"source_kind", "library"}}), 0.5),
        scored(JSON::object({{"id", "kind-number"}, {"source_kind", 3}}), 0.7),
        scored(photoRecord("t1"), 0.99),
    });
    project.setCurrentMember("excluded", JSON::array({"ex", 5, JSON()}));
    session.reload();
    std::vector<std::string> order;
    for (const JSON& candidate : session.replacementCandidates())
        order.push_back(*candidate["id"]->asString());
    QCOMPARE(order, (std::vector<std::string>{"up-ok", "fav", "kind-number", "plain", "library"}));
}

RIRAZOVAR_QT_TEST(StudioSessionPhotosTest)

}  // namespace rirazovar

#include "studio_session_photos_test.moc"
