#include <QSemaphore>
#include <QSignalSpy>
#include <QTest>
#include <array>
#include <mutex>

#include "app/session/photo_places.h"
#include "app/session/studio_session.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/bounded_waits.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"
#include "tests/support/place_fixtures.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::photoRecord;
using testing::SessionProject;
using Place = PhotoPlaces::Place;
using Places = PhotoPlaces::Places;

namespace {

// A place finder whose answers the test releases, call by call, in the order it chooses. Each call
// answers a place named after the call's number for every photo it was asked about.
class HeldFinder {
public:
    HeldFinder() = default;
    HeldFinder(const HeldFinder&) = delete;
    HeldFinder& operator=(const HeldFinder&) = delete;
    // A test that fails while calls are held lets them go, so that the pool's threads end.
    ~HeldFinder()
    {
        for (QSemaphore& gate : state_->gates)
            gate.release(64);
    }

    struct Call {
        std::vector<JSON> photos;
        fs::path data;
        fs::path library;
        std::string cache;
    };

    [[nodiscard]] PhotoPlaces::PlaceFinder finder()
    {
        return [state = state_](const std::vector<JSON>& photos, const fs::path& data, const fs::path& library,
                                const std::string& cache) {
            std::size_t number = 0;
            {
                const std::lock_guard lock(state->mutex);
                number = state->calls.size();
                state->calls.push_back({photos, data, library, cache});
            }
            testing::passGate(state->gates.at(number));
            std::map<std::string, JSON> answer;
            for (const JSON& photo : photos)
                if (const auto id = photo["id"] ? photo["id"]->asString() : std::nullopt)
                    answer[*id] = JSON::object(
                        {{"location", JSON::object({{"label", "Place " + std::to_string(number)}, {"city", "City " + std::to_string(number)}})}});
            return answer;
        };
    }
    void release(std::size_t call) { state_->gates.at(call).release(); }
    [[nodiscard]] std::vector<Call> calls() const
    {
        const std::lock_guard lock(state_->mutex);
        return state_->calls;
    }

private:
    struct State {
        std::mutex mutex;
        std::vector<Call> calls;
        std::array<QSemaphore, 8> gates;
    };
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// Every photo of these answers is in the place of that call.
Places placesOf(std::size_t call, std::initializer_list<const char*> ids)
{
    Places places;
    for (const char* id : ids)
        places[id] = Place{QString("City %1").arg(call), QString("Place %1").arg(call)};
    return places;
}

void setManifest(const SessionProject& project, const JSON& library, JSON::Array photos)
{
    JSON manifest = project.store().rawManifest();
    manifest.set("library", library);
    manifest.set("photos", JSON(std::move(photos)));
    manifest.writePythonFile(project.store().data() / "manifest.json");
}

std::string canonicalText(const std::vector<JSON>& records) { return JSON(JSON::Array(records)).pythonCanonicalText(); }

std::string canonicalText(std::string_view list) { return JSON::parse(list).pythonCanonicalText(); }

// Waits until that many tasks of the pool still run (the finder's held calls), and the GUI thread has
// handled what the others sent.
void waitForRunningTasks(int count)
{
    QTRY_COMPARE(QThreadPool::globalInstance()->activeThreadCount(), count);
    QCoreApplication::processEvents();
}

}  // namespace

class PhotoPlacesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void listsEveryPhotoWithTheRemovedOnes();
    void keysEachLoadByLibraryCountAndEnds();
    void startsALoadOnlyWhenTheKeyChanges();
    void publishesOnlyTheNewestAnswer();
    void labelsARecord();
    void isMadeOncePerSession();
    void findsThePlacesInTheLibrary();
};

void PhotoPlacesTest::listsEveryPhotoWithTheRemovedOnes()
{
    testing::TemporaryHome home;
    SessionProject project;
    setManifest(project, "/Photos/Family.photoslibrary", {photoRecord("a1"), photoRecord("b2")});
    project.write("data/removed.json", R"([{"photo": {"id": "r1", "kind": "library"}}, {"reason": "no photo"},)"
                                       R"( {"photo": null}, {"photo": "text"}, {"photo": {"id": "r2"}}])");
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    QCOMPARE(canonicalText(session.allPhotos()), canonicalText(R"([{"id": "a1"}, {"id": "b2"}, {"id": "r1", "kind": "library"}, null, "text",)"
                                             R"( {"id": "r2"}])"));

    // A manifest without photos: the removed ones alone.
    project.write("data/manifest.json", R"({"library": "/Photos/Family.photoslibrary"})");
    session.reload();
    QCOMPARE(canonicalText(session.allPhotos()), canonicalText(R"([{"id": "r1", "kind": "library"}, null, "text", {"id": "r2"}])"));
}

void PhotoPlacesTest::keysEachLoadByLibraryCountAndEnds()
{
    const std::string library = "/Photos/Family.photoslibrary";
    const struct {
        const char* name;
        std::vector<JSON> photos;
        std::string key;
    } cases[] = {
        {"three photos", {photoRecord("a1"), photoRecord("b2"), photoRecord("c3")}, library + ":3:a1:c3"},
        {"no photos", {}, library + ":0::"},
        {"one photo", {photoRecord("a1")}, library + ":1:a1:a1"},
        {"no id first", {JSON(), photoRecord("b2")}, library + ":2::b2"},
        {"an id of a number last", {photoRecord("a1"), JSON::object({{"id", 5}})}, library + ":2:a1:"},
        {"ids of text only", {JSON("a1"), JSON::object({})}, library + ":2::"},
    };
    for (const auto& c : cases)
        QVERIFY2(PhotoPlaces::key(library, c.photos) == c.key, c.name);
}

void PhotoPlacesTest::startsALoadOnlyWhenTheKeyChanges()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    HeldFinder held;
    PhotoPlaces places(held.finder());

    // No library to look in: nothing starts, and the next call tries again.
    for (const JSON& library : {JSON(), JSON(7), JSON("")}) {
        setManifest(project, library, {photoRecord("a1")});
        if (library.isNull())
            project.write("data/manifest.json", R"({"photos": [{"id": "a1"}]})");
        session.reload();
        places.load(session);
        QVERIFY(places.loaded().empty());
    }

    setManifest(project, "/Photos/Family.photoslibrary", {photoRecord("a1"), photoRecord("b2"), photoRecord("c3")});
    session.reload();
    places.load(session);
    QCOMPARE(places.loaded(), std::string("/Photos/Family.photoslibrary:3:a1:c3"));
    places.load(session);  // the same key twice
    // A photo replaced in the middle, and a change of a photo's data, keep the key.
    setManifest(project, "/Photos/Family.photoslibrary", {photoRecord("a1"), photoRecord("x9"), photoRecord("c3")});
    session.reload();
    places.load(session);
    QTRY_COMPARE(held.calls().size(), std::size_t{1});
    const auto first = held.calls()[0];
    QCOMPARE(canonicalText(first.photos), canonicalText({photoRecord("a1"), photoRecord("b2"), photoRecord("c3")}));
    QCOMPARE(first.data, project.root() / "data");
    QCOMPARE(first.library, fs::path("/Photos/Family.photoslibrary"));
    QCOMPARE(first.cache, std::string("places.json"));
    held.release(0);

    // A photo more (here a removed one, after the manifest's), another library: each a new load.
    project.removePhotos({"gone"});
    session.reload();
    places.load(session);
    QCOMPARE(places.loaded(), std::string("/Photos/Family.photoslibrary:4:a1:gone"));
    setManifest(project, "/Volumes/Disk/Other.photoslibrary", {photoRecord("a1"), photoRecord("x9"), photoRecord("c3")});
    session.reload();
    places.load(session);
    QCOMPARE(places.loaded(), std::string("/Volumes/Disk/Other.photoslibrary:4:a1:gone"));
    QTRY_COMPARE(held.calls().size(), std::size_t{3});
    held.release(1);
    held.release(2);

    // No photos at all still asks once, with an empty list.
    project.write("data/removed.json", "[]");
    setManifest(project, "/Photos/Family.photoslibrary", {});
    session.reload();
    places.load(session);
    QCOMPARE(places.loaded(), std::string("/Photos/Family.photoslibrary:0::"));
    QTRY_COMPARE(held.calls().size(), std::size_t{4});
    QVERIFY(held.calls()[3].photos.empty());
    held.release(3);
}

void PhotoPlacesTest::publishesOnlyTheNewestAnswer()
{
    testing::TemporaryHome home;
    SessionProject project;
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    HeldFinder held;
    PhotoPlaces places(held.finder());
    QSignalSpy changes(&places, &PhotoPlaces::byIDChanged);
    const std::string library = "/Photos/Family.photoslibrary";

    setManifest(project, library, {photoRecord("a1"), photoRecord("b2")});
    session.reload();
    places.load(session);
    held.release(0);
    QTRY_COMPARE(places.byID(), placesOf(0, {"a1", "b2"}));
    QCOMPARE(changes.count(), 1);

    // Two loads at once; the newer answers first, and the older one's late answer is dropped.
    // Calls are numbered as they start: each load's call has started before the next load is asked for.
    setManifest(project, library, {photoRecord("a1"), photoRecord("b2"), photoRecord("c3")});
    session.reload();
    places.load(session);
    QTRY_COMPARE(held.calls().size(), std::size_t{2});
    setManifest(project, library, {photoRecord("a1"), photoRecord("b2"), photoRecord("c3"), photoRecord("d4")});
    session.reload();
    places.load(session);
    QTRY_COMPARE(held.calls().size(), std::size_t{3});
    QCOMPARE(places.byID(), placesOf(0, {"a1", "b2"}));  // the labels stay until an answer comes
    held.release(2);
    QTRY_COMPARE(places.byID(), placesOf(2, {"a1", "b2", "c3", "d4"}));
    held.release(1);
    waitForRunningTasks(0);
    QCOMPARE(places.byID(), placesOf(2, {"a1", "b2", "c3", "d4"}));
    QCOMPARE(changes.count(), 2);

    // The older answers first: dropped as well, the newer one counts when it comes.
    setManifest(project, library, {photoRecord("a1")});
    session.reload();
    places.load(session);
    QTRY_COMPARE(held.calls().size(), std::size_t{4});
    setManifest(project, library, {photoRecord("b2")});
    session.reload();
    places.load(session);
    QTRY_COMPARE(held.calls().size(), std::size_t{5});
    held.release(3);
    waitForRunningTasks(1);
    QCOMPARE(places.byID(), placesOf(2, {"a1", "b2", "c3", "d4"}));
    held.release(4);
    QTRY_COMPARE(places.byID(), placesOf(4, {"b2"}));
    QCOMPARE(changes.count(), 3);
}

void PhotoPlacesTest::labelsARecord()
{
    const auto at = [](JSON location) { return JSON::object({{"location", std::move(location)}}); };
    const struct {
        const char* name;
        JSON record;
        std::optional<Place> place;
    } cases[] = {
        {"label only", at(JSON::object({{"label", "Utrecht, Netherlands"}})), Place{"Utrecht, Netherlands", "Utrecht, Netherlands"}},
        {"city", at(JSON::object({{"label", "Oudegracht, Utrecht, Netherlands"}, {"city", "Utrecht"}, {"country", "Netherlands"}})),
         Place{"Utrecht", "Oudegracht, Utrecht, Netherlands"}},
        {"empty city, a neighbourhood",
         at(JSON::object({{"label", "Wittevrouwen, Utrecht"}, {"city", ""}, {"neighbourhood", "Wittevrouwen"}, {"country", "NL"}})),
         Place{"Wittevrouwen", "Wittevrouwen, Utrecht"}},
        {"a city of a number", at(JSON::object({{"label", "Somewhere"}, {"city", 3}, {"country", "Norway"}})),
         Place{"Norway", "Somewhere"}},
        {"empty parts", at(JSON::object({{"label", "Somewhere"}, {"city", ""}, {"neighbourhood", ""}, {"country", ""}})),
         Place{"Somewhere", "Somewhere"}},
        {"empty label", at(JSON::object({{"label", ""}, {"city", "Utrecht"}})), std::nullopt},
        {"no label", at(JSON::object({{"city", "Utrecht"}})), std::nullopt},
        {"label of a number", at(JSON::object({{"label", 12}, {"city", "Utrecht"}})), std::nullopt},
        {"location of text", at(JSON("Utrecht")), std::nullopt},
        {"no location", JSON::object({{"date", "2020-01-01"}}), std::nullopt},
        {"no object", JSON("Utrecht"), std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(PhotoPlaces::place(c.record) == c.place, c.name);
}

void PhotoPlacesTest::isMadeOncePerSession()
{
    testing::TemporaryHome home;
    SessionProject project;
    setManifest(project, "/Photos/Family.photoslibrary", {photoRecord("a1")});
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    PhotoPlaces& places = session.places();
    QCOMPARE(&session.places(), &places);
    QCOMPARE(places.parent(), static_cast<QObject*>(&session));
    QVERIFY(places.byID().empty());
    QVERIFY(places.loaded().empty());

    // No library lies there: no photo has a place.
    places.load(session);
    QCOMPARE(places.loaded(), std::string("/Photos/Family.photoslibrary:1:a1:a1"));
    testing::settle();
    QVERIFY(places.byID().empty());
}

void PhotoPlacesTest::findsThePlacesInTheLibrary()
{
    testing::TemporaryHome home;
    SessionProject project;
    testing::PhotosLibraryFixture fixture;
    fixture.files = false;
    fixture.add(testing::placedPhoto(52.3740, 4.8897, {"Jordaan", "Amsterdam", "Netherlands", "NL"}));
    fixture.add(testing::PhotosLibraryFixture::Asset{});
    const fs::path library = fixture.write(project.root().parent_path());
    const std::string placed = testing::PhotosLibraryFixture::assetUUID(1);
    setManifest(project, library.string(), {photoRecord(placed), photoRecord(testing::PhotosLibraryFixture::assetUUID(2))});
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    PhotoPlaces places;
    places.load(session);
    QTRY_COMPARE(places.byID(), (Places{{placed, Place{"Amsterdam", "Jordaan, Amsterdam, Netherlands"}}}));
    QVERIFY(fs::exists(project.store().data() / "places.json"));
}

RIRAZOVAR_QT_TEST(PhotoPlacesTest)

}  // namespace rirazovar

#include "photo_places_test.moc"
