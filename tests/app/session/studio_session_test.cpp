#include "app/session/studio_session.h"

#include <QSignalSpy>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "app/base/studio_prefs.h"
#include "engine/core/engine_error.h"
#include "engine/core/localization.h"
#include "engine/core/project_lock.h"
#include "engine/print/catalog.h"
#include "engine/project/poster_settings.h"
#include "engine/selection/suggestion_index.h"
#include "tests/app/session/session_fixture.h"
#include "tests/support/app/qt_test_main.h"
#include "tests/support/app/temporary_home.h"

namespace rirazovar {

namespace fs = std::filesystem;
using testing::FakeActions;
using testing::SessionProject;

namespace {

QString fileQText(const JSON& value) { return QString::fromStdString(value.pythonFileText()); }

// The shop catalogue of this build tree, in force while the value lives.
class BuiltCatalogue {
public:
    BuiltCatalogue() { Catalog::setRaw(Catalog::load({testing::appResourcesFolder() / "catalog.json"})); }
    ~BuiltCatalogue() { Catalog::setRaw(std::nullopt); }
    BuiltCatalogue(const BuiltCatalogue&) = delete;
    BuiltCatalogue& operator=(const BuiltCatalogue&) = delete;
};

JSON tiles(int count)
{
    JSON::Array list;
    for (int i = 0; i < count; ++i)
        list.push_back(JSON::object({{"id", "photo-" + std::to_string(i)}}));
    return JSON(std::move(list));
}

}  // namespace

class StudioSessionTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { testing::settle(); }

    void opensAProjectWithItsDocuments();
    void makesTheSettingsOfAProjectWithoutThem();
    void opensAProjectWithoutACurrentLayoutWithALoadError();
    void aDocumentThatCannotBeReadKeepsWhatWasPublished();
    void keepsOnlyASelectedSlotThatIsATile();
    void derivesValuesFromTheDocuments();
    void namesFilesOnlyInsideTheOutputAndDataFolders();
    void wordsAMissingPhotosLibraryAsAdvice();
    void movesARetiredPosterSizeUnlessAnOrderIsOpen();
    void movesARetiredPosterSizeWithTheEngineAndLogsIt();
    void leavesTheSizeWhileAPrintRunsOrWithoutTiles();
    void migratesFriendsUploadsOnceTheProjectIsFree();
    void aNewNoticeOffersNoUndo();
    void makesItsLazyMembersOnce();
};

void StudioSessionTest::opensAProjectWithItsDocuments()
{
    testing::TemporaryHome home;
    SessionProject project;
    project.write("data/videos/catalog.json", R"([{"id": "video-1"}])");
    project.removePhotos({"photo-03"});

    StudioSession session(project.root());
    QCOMPARE(session.project(), project.root());
    QCOMPARE(session.loadError(), std::optional<QString>());
    QVERIFY(session.layout() == project.current());
    QCOMPARE(session.manifest()["photos"]->asArray()->size(), std::size_t{23});  // without the removed photo
    QCOMPARE(*session.settings()["display_name"]->asString(), std::string("Anna"));
    QCOMPARE(session.removed().size(), std::size_t{1});
    QCOMPARE(session.videos().size(), std::size_t{1});
    QVERIFY(session.compositions().empty());
    // At rest, as a session starts.
    QCOMPARE(session.job(), (StudioSession::Job{false, "Ready", std::nullopt, std::nullopt}));
    QVERIFY(!session.notice());
    QVERIFY(!session.noticeUndoable());
    QVERIFY(!session.printJob());
    QVERIFY(session.step() == JourneyStep::mosaic);
    QCOMPARE(session.orderFrame(), QString("none"));
    QVERIFY(!session.designChoice());
    QVERIFY(session.canEdit());
    QCOMPARE(session.assets(), testing::assetsFolder());
}

void StudioSessionTest::makesTheSettingsOfAProjectWithoutThem()
{
    testing::TemporaryHome home;
    SessionProject project;
    fs::remove(project.root() / "data" / "project.json");

    StudioSession session(project.root());
    QVERIFY(fs::exists(project.root() / "data" / "project.json"));
    const JSON written = JSON::parseFile(project.root() / "data" / "project.json");
    QVERIFY2(written["version"].has_value(), qPrintable(fileQText(written)));
    // Read after it was written: the defaults drawn from the manifest's person.
    QVERIFY(session.settings() == project.store().loadSettings());
    QCOMPARE(session.loadError(), std::optional<QString>());
}

void StudioSessionTest::opensAProjectWithoutACurrentLayoutWithALoadError()
{
    testing::TemporaryHome home;
    testing::ProjectFixture project;  // never rendered
    project.write("data/videos/catalog.json", R"([{"id": "video-1"}])");
    project.removePhotos({"photo-03"});

    StudioSession session(project.root());
    QVERIFY(session.loadError());
    // A sentence, not the library's description with the path.
    QCOMPARE(*session.loadError(), QString("The file “current.json” could not be read: no such file."));
    QCOMPARE(session.manifest()["photos"]->asArray()->size(), std::size_t{23});
    QCOMPARE(*session.settings()["display_name"]->asString(), std::string("Anna"));
    QVERIFY(session.layout() == JSON::object());
    // The reading stopped at the layout: the lists stay empty.
    QVERIFY(session.removed().empty());
    QVERIFY(session.videos().empty());
    QVERIFY(session.compositions().empty());
    QVERIFY(!session.job().busy);
}

void StudioSessionTest::aDocumentThatCannotBeReadKeepsWhatWasPublished()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    const JSON layout = session.layout();
    session.setSelectedSlot(30);
    QSignalSpy layoutChanges(&session, &StudioSession::layoutChanged);

    project.write("output/current.json", "{ not json");
    project.setPhotoMember("photo-01", "score", 0.99);
    session.reload();
    QVERIFY(session.loadError());
    QVERIFY2(session.loadError()->startsWith("Invalid JSON at byte"), qPrintable(*session.loadError()));
    QVERIFY(session.layout() == layout);
    QCOMPARE(layoutChanges.count(), 0);
    QCOMPARE(session.selectedSlot(), std::optional<std::int64_t>(30));
    // Read before the layout, so published.
    QCOMPARE(*(*session.manifest()["photos"]->asArray())[1]["score"]->asDouble(), 0.99);

    project.setCurrent(layout);
    session.reload();
    QCOMPARE(session.loadError(), std::optional<QString>());
}

void StudioSessionTest::keepsOnlyASelectedSlotThatIsATile()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    const struct {
        const char* name;
        std::optional<JSON> tiles;  // none: no "tiles" member
        std::optional<std::int64_t> selected;
        std::optional<std::int64_t> kept;
    } cases[] = {
        {"the last of 12 tiles", tiles(12), 11, 11},
        {"one past the last of 12", tiles(12), 12, std::nullopt},
        {"the first", tiles(12), 0, 0},
        {"negative", tiles(12), -1, std::nullopt},
        {"none selected", tiles(12), std::nullopt, std::nullopt},
        {"no tiles member", std::nullopt, 0, std::nullopt},
        {"tiles not an array", JSON("12"), 0, std::nullopt},
    };
    const JSON first = project.current();
    for (const auto& c : cases) {
        JSON layout = first;
        if (c.tiles)
            layout.set("tiles", *c.tiles);
        else
            layout.remove("tiles");
        project.setCurrent(layout);
        session.setSelectedSlot(c.selected);
        session.reload();
        QVERIFY2(session.selectedSlot() == c.kept, c.name);
    }
}

void StudioSessionTest::derivesValuesFromTheDocuments()
{
    testing::TemporaryHome home;
    SessionProject project;
    const JSON layout = project.current();
    StudioSession session(project.root());
    QCOMPARE(session.displayName(), QString("Anna"));
    QCOMPARE(session.occasion(), QString("40"));
    QCOMPARE(session.posterSlug(), QString::fromStdString(Engine::posterSlug(layout, project.store().loadSettings())));
    QVERIFY(!session.hasParentLayout());

    const struct {
        const char* name;
        JSON layoutChanges;  // members set on the first layout
        JSON settings;       // written as data/project.json
        QString displayName;
        QString occasion;
        std::optional<QString> ownBackground;
        bool hasParent;
    } cases[] = {
        {"names and occasion from the settings", JSON::object({{"occasion", JSON()}}),
         JSON::object({{"display_name", "Mia"}, {"occasion", "7"}}), "Mia", "7", std::nullopt, false},
        {"an empty occasion in the layout wins", JSON::object({{"occasion", ""}}),
         JSON::object({{"display_name", "Mia"}, {"occasion", "7"}}), "Mia", "", std::nullopt, false},
        {"the layout's occasion", JSON::object({{"occasion", "65"}}),
         JSON::object({{"display_name", ""}, {"occasion", "7"}}), "this person", "65", std::nullopt, false},
        {"an occasion that is no text", JSON::object({{"occasion", 65}}),
         JSON::object({{"display_name", "Mia"}, {"occasion", "7"}}), "Mia", "7", std::nullopt, false},
        {"no name", JSON::object(), JSON::object({{"display_name", ""}}), "this person", "40", std::nullopt, false},
        {"a name that is no text", JSON::object(), JSON::object({{"display_name", 12}}), "this person", "40",
         std::nullopt, false},
        {"an own background", JSON::object({{"background", "#334455"}, {"parent", "r0"}}),
         JSON::object({{"display_name", "Mia"}}), "Mia", "40", "#334455", true},
        {"a background that is no colour", JSON::object({{"background", "blue-ish"}, {"parent", ""}}),
         JSON::object({{"display_name", "Mia"}}), "Mia", "40", std::nullopt, false},
        {"a parent that is no text", JSON::object({{"parent", 7}}), JSON::object({{"display_name", "Mia"}}), "Mia", "40",
         std::nullopt, false},
    };
    for (const auto& c : cases) {
        JSON changed = layout;
        for (const auto& [key, value] : *c.layoutChanges.asObject())
            if (value.isNull())
                changed.remove(key);
            else
                changed.set(key, value);
        project.setCurrent(changed);
        project.writeSettings(c.settings);
        session.reload();
        QCOMPARE(session.loadError(), std::optional<QString>());
        QVERIFY2(session.displayName() == c.displayName, qPrintable(c.name + (": " + session.displayName())));
        QVERIFY2(session.occasion() == c.occasion, qPrintable(c.name + (": " + session.occasion())));
        QVERIFY2(session.ownBackground() == c.ownBackground, c.name);
        QVERIFY2(session.hasParentLayout() == c.hasParent, c.name);
    }

    // A poster whose occasion the engine refuses still has a file name.
    project.setCurrentMember("occasion", "far too long");
    session.reload();
    QCOMPARE(session.posterSlug(), QString("Vizuvo"));
}

void StudioSessionTest::namesFilesOnlyInsideTheOutputAndDataFolders()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    fs::create_directories(project.outside() / "elsewhere");
    fs::create_directory_symlink(project.outside() / "elsewhere", project.root() / "output" / "away");
    fs::create_directory_symlink(project.root() / "data" / "tiles", project.root() / "output" / "tiles");
    fs::create_directory_symlink(project.root() / "output" / "r0", project.root() / "output" / "latest");
    const fs::path output = project.root() / "output", data = project.root() / "data";
    const struct {
        JSON reference;
        std::optional<fs::path> file;
    } cases[] = {
        {"/output/run-7/preview.jpg", output / "run-7" / "preview.jpg"},
        {"/output/preview.jpg", output / "preview.jpg"},
        {"/data/thumbs/photo-01.jpg", data / "thumbs" / "photo-01.jpg"},
        {"/output/latest/preview.jpg", output / "latest" / "preview.jpg"},  // a link that stays inside
        {"/output/tiles/photo-01.jpg", std::nullopt},                      // into the data folder: out of output
        {"output/x.png", std::nullopt},
        {"/Output/x.png", std::nullopt},
        {"/output/", std::nullopt},
        {"/data/", std::nullopt},
        {"/output/../data/manifest.json", std::nullopt},
        {"/output/run-7/../../../secret", std::nullopt},
        {"/output//etc/passwd", std::nullopt},
        {"/output/./preview.jpg", std::nullopt},
        {"/output/away/file.jpg", std::nullopt},  // a link that leads out
        {"/thumbs/x.jpg", std::nullopt},
        {"", std::nullopt},
        {12, std::nullopt},
        {JSON(), std::nullopt},
        {JSON::array({"/output/preview.jpg"}), std::nullopt},
    };
    for (const auto& c : cases)
        QVERIFY2(session.localURL(c.reference) == c.file, qPrintable(fileQText(c.reference)));
}

void StudioSessionTest::wordsAMissingPhotosLibraryAsAdvice()
{
    const QString advice = "Rirazovar can’t find your Photos library. Connect or mount the disk that holds the library "
                           "folder, then try again.";
    const struct {
        QString message;
        QString shown;
    } cases[] = {
        {"Photos library not found: /media/anna/Photos Library.photoslibrary", advice},
        {"Photos library not found", advice},
        {"The video transfer was interrupted. Please try again.", "The video transfer was interrupted. Please try again."},
        {"photos library not found: /x", "photos library not found: /x"},
        {"", ""},
    };
    for (const auto& c : cases)
        QCOMPARE(StudioSession::friendlyLoadError(c.message), c.shown);

    // The engine's message in the running language is recognised too.
    setLocalizationCatalogue({{"Photos library not found: ", "Fotobibliotheek niet gevonden: "}});
    QCOMPARE(StudioSession::friendlyLoadError("Fotobibliotheek niet gevonden: /media/x"), advice);
    QCOMPARE(StudioSession::friendlyLoadError("Fotobibliotheek"), QString("Fotobibliotheek"));
    setLocalizationCatalogue({});
}

void StudioSessionTest::movesARetiredPosterSizeUnlessAnOrderIsOpen()
{
    testing::TemporaryHome home;
    setStudioPref("studio.paperSystem", "iso");
    BuiltCatalogue catalogue;
    const auto replacement = Catalog::movedSize("A2", false);
    QVERIFY2(replacement, "the built catalogue moves A2");
    SessionProject project;
    QCOMPARE(*project.current()["paper"]->asString(), std::string("A2"));

    const JSON paidA2 = JSON::object({{"paper", "A2"}, {"status", "paid"}, {"checkout_id", "c1"}});
    const auto with = [](JSON order, const char* key, JSON value) {
        order.set(key, std::move(value));
        return order;
    };
    const struct {
        const char* name;
        std::optional<std::string> orders;  // data/print-orders.json; none: no file
        bool moves;
    } cases[] = {
        {"no orders", std::nullopt, true},
        {"a paid order of the size", JSON::array({paidA2}).pythonFileText(), false},
        {"an order with no status", JSON::array({JSON::object({{"paper", "A2"}})}).pythonFileText(), false},
        {"the order shipped", JSON::array({with(paidA2, "order_status", "shipped")}).pythonFileText(), true},
        {"the order delivered", JSON::array({with(paidA2, "order_status", "delivered")}).pythonFileText(), true},
        {"the order cancelled", JSON::array({with(paidA2, "order_status", "cancelled")}).pythonFileText(), true},
        {"the order failed", JSON::array({with(paidA2, "order_status", "failed")}).pythonFileText(), true},
        {"the order printing", JSON::array({with(paidA2, "order_status", "printing")}).pythonFileText(), false},
        {"its file sent", JSON::array({with(paidA2, "file_sent", true)}).pythonFileText(), true},
        {"its file_sent the text true", JSON::array({with(paidA2, "file_sent", "true")}).pythonFileText(), false},
        {"expired", JSON::array({with(paidA2, "status", "expired")}).pythonFileText(), true},
        {"refunded", JSON::array({with(paidA2, "status", "refunded")}).pythonFileText(), true},
        {"an order of another size", JSON::array({with(paidA2, "paper", "50x70")}).pythonFileText(), true},
        {"one finished and one open",
         JSON::array({with(paidA2, "file_sent", true), with(paidA2, "checkout_id", "c2")}).pythonFileText(), false},
        {"orders that do not parse", std::string("[{"), true},
        {"orders that are no array", JSON::object({{"paper", "A2"}}).pythonFileText(), true},
    };
    for (const auto& c : cases) {
        fs::remove(project.root() / "data" / "print-orders.json");
        if (c.orders)
            project.write("data/print-orders.json", *c.orders);
        FakeActions engine;
        if (c.moves)
            QTest::ignoreMessage(QtInfoMsg, qPrintable(QString("Rirazovar: poster size A2 → %1 done")
                                                           .arg(QString::fromStdString(*replacement))));
        {
            StudioSession session(project.root(), engine.call());
            QVERIFY(testing::waitUntilIdle(session));
        }
        const auto calls = engine.calls();
        if (!c.moves) {
            QVERIFY2(calls.empty(), c.name);
            continue;
        }
        QVERIFY2(calls.size() == 1, c.name);
        QCOMPARE(calls[0].action, std::string("render"));
        QVERIFY2(calls[0].payload == JSON::object({{"paper", *replacement}}), c.name);
    }
}

void StudioSessionTest::movesARetiredPosterSizeWithTheEngineAndLogsIt()
{
    testing::TemporaryHome home;
    setStudioPref("studio.paperSystem", "iso");
    BuiltCatalogue catalogue;
    const auto replacement = QString::fromStdString(Catalog::movedSize("A2", false).value_or("none"));
    SessionProject project;
    const JSON before = project.current();

    QTest::ignoreMessage(QtInfoMsg, qPrintable("Rirazovar: poster size A2 → " + replacement + " done"));
    StudioSession session(project.root());
    QCOMPARE(session.job().action, std::optional<QString>("render"));
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.job(), (StudioSession::Job{false, "Saved", std::nullopt, std::nullopt}));
    QCOMPARE(QString::fromStdString(*session.layout()["paper"]->asString()), replacement);
    QVERIFY(session.layout()["parent"] == before["id"]);

    // A move the engine refuses keeps the size and says so.
    project.setCurrent(before);
    FakeActions refusing;
    refusing.body = [](const auto&, const auto&) { throw EngineError("No."); };
    QTest::ignoreMessage(QtInfoMsg, qPrintable("Rirazovar: poster size A2 → " + replacement + " failed; kept as it was"));
    StudioSession refused(project.root(), refusing.call());
    QVERIFY(testing::waitUntilIdle(refused));
    QCOMPARE(*refused.layout()["paper"]->asString(), std::string("A2"));
}

void StudioSessionTest::leavesTheSizeWhileAPrintRunsOrWithoutTiles()
{
    testing::TemporaryHome home;
    setStudioPref("studio.paperSystem", "iso");
    BuiltCatalogue catalogue;
    SessionProject project;
    // Opened with an open order, so that nothing moves at opening.
    project.write("data/print-orders.json", R"([{"paper": "A2", "status": "paid"}])");
    FakeActions engine;
    StudioSession session(project.root(), engine.call());
    fs::remove(project.root() / "data" / "print-orders.json");

    for (const char* status : {"queued", "preparing", "waiting", "rendering", "pausing"}) {
        session.setPrintJob(JSON::object({{"status", status}}));
        session.moveRetiredPaper();
        QVERIFY2(!session.job().busy, status);
    }
    session.setPrintJob(JSON::object({{"status", "complete"}}));
    project.setCurrentMember("tiles", JSON::array());
    session.reload();
    session.moveRetiredPaper();
    QVERIFY(!session.job().busy);

    project.write("output/current.json", "");
    session.reload();
    QVERIFY(session.loadError());
    session.moveRetiredPaper();
    QVERIFY(!session.job().busy);
    QVERIFY(engine.calls().empty());
}

void StudioSessionTest::migratesFriendsUploadsOnceTheProjectIsFree()
{
    testing::TemporaryHome home;
    SessionProject project;
    // A friend's upload of an older project: no review status yet, and on no tile.
    project.setPhotoMember("photo-23", "source_kind", "upload");
    const auto statusOf = [](const JSON& manifest, const std::string& id) {
        for (const JSON& photo : *manifest["photos"]->asArray())
            if (photo["id"]->asString() == id)
                return photo["upload_status"].value_or(JSON()).asString().value_or("none");
        return std::string("missing");
    };
    bool onTile = false;
    const JSON first = project.current();
    for (const JSON& tile : *first["tiles"]->asArray())
        onTile = onTile || tile["id"]->asString() == "photo-23";
    const std::string expected = onTile ? "approved" : "later";

    {
        // Free: migrated while opening.
        testing::SessionProject free;
        free.setPhotoMember("photo-23", "source_kind", "upload");
        StudioSession session(free.root());
        QVERIFY(!session.job().busy);
        QCOMPARE(statusOf(session.manifest(), "photo-23"), expected);
    }

    // Held by another writer: the session opens at once, then migrates when the writer lets go.
    std::optional<ProjectLock> writer = ProjectLock::acquire(project.root());
    StudioSession session(project.root());
    QCOMPARE(session.job(), (StudioSession::Job{true, "Working…", std::nullopt, std::nullopt}));
    QVERIFY(!session.canEdit());
    QCOMPARE(statusOf(session.manifest(), "photo-23"), std::string("none"));
    QCOMPARE(session.loadError(), std::optional<QString>());
    QTest::qWait(100);
    QVERIFY(session.job().busy);

    writer.reset();
    QVERIFY(testing::waitUntilIdle(session));
    QCOMPARE(session.job(), (StudioSession::Job{false, "Ready", std::nullopt, std::nullopt}));
    QCOMPARE(statusOf(session.manifest(), "photo-23"), expected);
    QCOMPARE(statusOf(project.store().rawManifest(), "photo-23"), expected);
}

void StudioSessionTest::aNewNoticeOffersNoUndo()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    QSignalSpy notices(&session, &StudioSession::noticeChanged);
    session.setNotice(StudioSession::Notice{"Removed 3 photos.", false});
    session.setNoticeUndoable(true);
    QVERIFY(session.noticeUndoable());
    // The same words again are a new notice, without the undo.
    session.setNotice(StudioSession::Notice{"Removed 3 photos.", false});
    QVERIFY(!session.noticeUndoable());
    QCOMPARE(notices.count(), 2);
    session.setNoticeUndoable(true);
    session.setNotice(std::nullopt);
    QVERIFY(!session.noticeUndoable());
}

void StudioSessionTest::makesItsLazyMembersOnce()
{
    testing::TemporaryHome home;
    SessionProject project;
    StudioSession session(project.root());
    SuggestionIndex* index = session.suggestionIndex().get();
    QVERIFY(index != nullptr);
    QCOMPARE(session.suggestionIndex().get(), index);

    QCOMPARE(session.friendLinks(), static_cast<QObject*>(nullptr));
    int made = 0;
    StudioSession::registerFriendLinksMaker([&made](StudioSession& owner) {
        ++made;
        auto* links = new QObject;
        links->setObjectName(owner.displayName());
        return links;
    });
    QObject* links = session.friendLinks();
    QVERIFY(links != nullptr);
    QCOMPARE(session.friendLinks(), links);
    QCOMPARE(made, 1);
    QCOMPARE(links->parent(), &session);
    QCOMPARE(links->objectName(), QString("Anna"));
    StudioSession::registerFriendLinksMaker({});
}

RIRAZOVAR_QT_TEST(StudioSessionTest)

}  // namespace rirazovar

#include "studio_session_test.moc"
