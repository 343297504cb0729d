#include "app/friends/friend_links_model.h"

#include <QSequentialIterable>
#include <QTest>
#include <algorithm>

#include "app/base/interface_language.h"
#include "app/ordering/purchases.h"
#include "engine/core/json_members.h"
#include "tests/app/friends/friend_links_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing::LinksWorld;
using testing::LoopbackServer;
using testing::ServedLink;
using Answer = LoopbackServer::Answer;
using Notice = StudioSession::Notice;

std::vector<std::string> sorted(std::vector<std::string> ids)
{
    std::sort(ids.begin(), ids.end());
    return ids;
}

std::vector<std::string> droppedIDs(const FriendLinksModel& model)
{
    std::vector<std::string> ids;
    for (const FriendLink& link : model.links())
        ids.push_back(link.dropID);
    return ids;
}

// The friend uploads of the project as stored now.
std::vector<JSON> storedUploads(const testing::SessionProject& project)
{
    std::vector<JSON> uploads;
    const JSON manifest = project.store().rawManifest();
    for (const JSON& photo : arrayMember(manifest, "photos"))
        if (stringMember(photo, "source_kind") == "upload")
            uploads.push_back(photo);
    return uploads;
}

// Waits for the pass the model started at once, and for the session to come back to rest.
bool passEnded(const FriendLinksModel& model, const StudioSession& session, const ServedLink& link, std::size_t listings)
{
    return QTest::qWaitFor([&] { return link.listings() >= listings && !model.busy() && !session.job().busy; }, 30000);
}

// The service's answer to a new link.
void answerMaking(LoopbackServer& server, const std::string& dropID)
{
    server.answer("POST", "/shop/drops",
                  Answer::json(JSON::object({{"drop_id", dropID},
                                             {"owner_token", "new-owner-token"},
                                             {"expires_at", "2030-05-08T12:00:00Z"},
                                             {"limits", JSON::object({{"max_files", 500}})}})));
}

}  // namespace

class FriendLinksModelTest : public QObject {
    Q_OBJECT
private slots:
    // English's catalogue gives the texts with a count their singular.
    void initTestCase() { installInterfaceLanguage("en"); }
    void cleanup() { testing::settle(); }

    void startsNothingWithoutLinksAndPollsOnceOneIsMade();
    void pollsEvery120SecondsWhileALinkIsYoungElse600();
    void passesNothingWhileTheProjectIsBusy();
    void passesOverALinkWhoseIdNamesNoFolder();
    void forgetsALinkTheServiceNoLongerKnowsAndGoesOnAfterAFailure();
    void importsWhatFriendsSentAndDeletesOnlyWhatTheProjectTook();
    void importsMoreFilesThanABatchTakesInConsecutiveImports();
    void wordsTheServicesRefusalOfALink();
    void makesNoLinkTheKeyringCannotKeep();
    void closesALinkWhileTheServiceIsUnreachable();
    void publishesItsLinksToOtherAreas();
};

void FriendLinksModelTest::startsNothingWithoutLinksAndPollsOnceOneIsMade()
{
    LinksWorld world;
    FriendLinksModel model(world.session, world.surroundings());
    QCOMPARE(model.timerInterval(), std::nullopt);
    QCOMPARE(world.timers.pending(), 0);
    QTest::qWait(50);
    QVERIFY(world.shop.server.requests().empty());

    // The first link: made on the service for this project and this installation, kept, and polled at once.
    ServedLink served(world.shop.server, world.projectID(), world.now);
    answerMaking(world.shop.server, served.record.dropID);
    QVERIFY(testing::finishes(model.create(7, "Photos for Anna")));
    QCOMPARE(model.error(), std::nullopt);
    QCOMPARE(droppedIDs(model), std::vector<std::string>{served.record.dropID});
    const FriendLink& link = model.links().front();
    const auto posts = world.shop.server.requests("/shop/drops");
    QCOMPARE(posts.size(), std::size_t{1});
    const JSON body = posts.front().json();
    QCOMPARE(stringMember(body, "project_id"), std::optional(world.projectID()));
    QCOMPARE(stringMember(body, "install_id"), std::optional(Purchases::installID().toStdString()));
    QCOMPARE(stringMember(body, "public_key"), std::optional(DropFormat::base64url(link.key()->publicKeyX963())));
    QCOMPARE(integerMember(body, "expires_in_days"), std::optional<std::int64_t>(7));
    QCOMPARE(link.ownerToken, std::string("new-owner-token"));
    QCOMPARE(link.title, std::string("Photos for Anna"));
    QCOMPARE(link.expiresAt, std::string("2030-05-08T12:00:00Z"));
    QCOMPARE(link.projectID, world.projectID());
    QVERIFY(link.created <= world.now && world.now - link.created < 1ms);
    QVERIFY(loadUploadLinks(world.projectID()) == model.links());

    QCOMPARE(model.timerInterval(), std::optional(120s));
    QVERIFY(passEnded(model, world.session, served, 1));
    QCOMPARE(model.status().at(served.record.dropID), (FriendLinksModel::Status{true, 0, 0, world.now}));
}

void FriendLinksModelTest::pollsEvery120SecondsWhileALinkIsYoungElse600()
{
    const struct {
        const char* name;
        std::vector<std::chrono::seconds> ages;
        std::chrono::seconds interval;
    } cases[] = {
        {"59 minutes", {59min, 3h}, 120s},
        {"an hour", {60min}, 600s},
        {"older", {61min, 2h}, 600s},
    };
    for (const auto& c : cases) {
        LinksWorld world;
        std::vector<std::unique_ptr<ServedLink>> links;
        for (const auto age : c.ages)
            links.push_back(world.storedLink(age));
        FriendLinksModel model(world.session, world.surroundings());
        QVERIFY2(model.timerInterval() == c.interval, c.name);
        QVERIFY2(passEnded(model, world.session, *links.front(), 1), c.name);

        // A tick is followed by two passes: its own, and the one its rescheduling starts.
        world.timers.advance(c.interval - 1s);
        QTest::qWait(20);
        QCOMPARE(links.front()->listings(), std::size_t{1});
        world.timers.advance(1s);
        QVERIFY2(passEnded(model, world.session, *links.front(), 3), c.name);
        QTest::qWait(50);
        QCOMPARE(links.front()->listings(), std::size_t{3});
        QCOMPARE(links.back()->listings(), std::size_t{3});
        QCOMPARE(world.timers.pending(), 1);
    }
}

void FriendLinksModelTest::passesNothingWhileTheProjectIsBusy()
{
    LinksWorld world;
    const auto link = world.storedLink(10min);
    world.session.setJob(StudioSession::Job{true, "Working…", std::nullopt, std::nullopt});
    FriendLinksModel model(world.session, world.surroundings());
    QVERIFY(testing::finishes(model.fetch()));
    world.session.setJob(StudioSession::Job{false, "Ready", std::nullopt, std::nullopt});
    world.session.setPrintJob(JSON::object({{"status", "rendering"}}));
    QVERIFY(testing::finishes(model.fetch()));
    QTest::qWait(50);
    QCOMPARE(link->listings(), std::size_t{0});
    QVERIFY(!model.busy());

    // The next tick tries again.
    world.session.setPrintJob(std::nullopt);
    world.timers.advance(120s);
    QVERIFY(passEnded(model, world.session, *link, 1));
}

void FriendLinksModelTest::passesOverALinkWhoseIdNamesNoFolder()
{
    LinksWorld world;
    const auto link = world.storedLink(10min);
    // A record whose id would name a folder outside the private one.
    FriendLink stray = link->record;
    stray.dropID = "../outside";
    storeLink(stray);
    FriendLinksModel model(world.session, world.surroundings());
    QCOMPARE(model.links().size(), std::size_t{2});
    QVERIFY(passEnded(model, world.session, *link, 1));
    QCOMPARE(model.error(), std::nullopt);
    QVERIFY(!model.status().contains(stray.dropID));
    for (const LoopbackServer::Request& request : world.shop.server.requests())
        QVERIFY2(request.path.find("outside") == std::string::npos, request.path.c_str());
    QVERIFY(!fs::exists(privateTemporaryFolder().parent_path() / "outside"));
}

void FriendLinksModelTest::forgetsALinkTheServiceNoLongerKnowsAndGoesOnAfterAFailure()
{
    LinksWorld world;
    const auto older = world.storedLink(3h);
    const auto failing = world.storedLink(2h);
    const auto gone = world.storedLink(1h);
    gone->vanish();
    world.shop.server.answer("GET", failing->listPath(),
                             Answer::json(JSON::object({{"error", "busy"}, {"message", "Try again later."}}), 503));
    FriendLinksModel model(world.session, world.surroundings());
    QVERIFY(passEnded(model, world.session, *older, 1));

    // The vanished link is gone from the list and the keyring, without a word; the failure of the next
    // shows, and the pass went on to the last.
    QCOMPARE(droppedIDs(model), (std::vector<std::string>{failing->record.dropID, older->record.dropID}));
    QCOMPARE(sorted(world.keyring.linkAccounts()), sorted({failing->record.dropID, older->record.dropID}));
    QCOMPARE(model.error(), std::optional<QString>("Try again later."));
    QVERIFY(model.status().contains(older->record.dropID));
    QVERIFY(!model.status().contains(failing->record.dropID));
    QVERIFY(gone->deleted().empty());
}

void FriendLinksModelTest::importsWhatFriendsSentAndDeletesOnlyWhatTheProjectTook()
{
    LinksWorld world;
    const auto link = world.storedLink(10min);
    const std::string one = link->add("one.jpg", testing::jpegBytes(1));
    const std::string two = link->add("two.jpg", testing::jpegBytes(2), [](testing::DropFileRecipe& recipe) {
        recipe.sender = "Ben";
    });
    // A file that does not open for the link's key, and one that opens but is no picture.
    const std::string broken = link->add("three.jpg", testing::jpegBytes(3), [](testing::DropFileRecipe& recipe) {
        recipe.alteredChunk = 0;
    });
    const std::string notes = link->add("notes.jpg", std::vector<std::uint8_t>{'n', 'o', 't', 'e', 's'});

    FriendLinksModel model(world.session, world.surroundings());
    QVERIFY(passEnded(model, world.session, *link, 1));
    QTRY_COMPARE(sorted(link->deleted()), sorted({one, two}));

    QCOMPARE(world.session.notice(),
             std::optional<Notice>(Notice{"2 photos saved in To review. 1 could not be added: notes.jpg: cannot identify "
                                          "image file 1 file from friends could not be opened and stays on the server.",
                                          true}));
    const std::vector<JSON> uploads = storedUploads(world.project);
    QCOMPARE(uploads.size(), std::size_t{2});
    std::set<std::string> senders;
    for (const JSON& upload : uploads) {
        senders.insert(stringMember(upload, "sender").value_or("none"));
        // The photos carry no date of their own: they take the time the friend's device gave the file.
        QCOMPARE(stringMember(upload, "date"), std::optional<std::string>("2024-05-01T12:30:05"));
    }
    QCOMPARE(senders, (std::set<std::string>{"Anna", "Ben"}));
    QCOMPARE(model.failedFiles().at(link->record.dropID), (std::set<std::string>{broken, notes}));
    QVERIFY(!fs::exists(LinksWorld::dropFolder(*link)));
    QCOMPARE(model.status().at(link->record.dropID), (FriendLinksModel::Status{true, 4, 0, world.now}));

    // The next pass leaves what failed on the service and downloads none of it again.
    link->unlist({one, two});
    world.session.setNotice(std::nullopt);
    const std::size_t brokenReads = link->downloads(broken);
    const std::size_t notesReads = link->downloads(notes);
    QVERIFY(testing::finishes(model.fetch()));
    QCOMPARE(link->listings(), std::size_t{2});
    QCOMPARE(link->downloads(broken), brokenReads);
    QCOMPARE(link->downloads(notes), notesReads);
    QCOMPARE(world.session.notice(), std::nullopt);
    QCOMPARE(sorted(link->deleted()), sorted({one, two}));
}

void FriendLinksModelTest::importsMoreFilesThanABatchTakesInConsecutiveImports()
{
    LinksWorld world;
    const auto link = world.storedLink(10min);
    std::vector<std::string> ids;
    for (int key = 1; key <= 3; ++key)
        ids.push_back(link->add("photo-" + std::to_string(key) + ".jpg", testing::jpegBytes(key)));
    QStringList messages;
    connect(&world.session, &StudioSession::jobChanged, this, [&] { messages << world.session.job().message; });

    FriendLinksModel model(world.session, world.surroundings(2));
    QVERIFY(passEnded(model, world.session, *link, 1));
    QTRY_COMPARE(sorted(link->deleted()), sorted(ids));
    QCOMPARE(messages.count("Adding files…"), 2);
    QCOMPARE(storedUploads(world.project).size(), std::size_t{3});
    // The last import ends with its own summary and removes the folder.
    QCOMPARE(world.session.notice(), std::optional<Notice>(Notice{"1 photo saved in To review.", false}));
    QVERIFY(!fs::exists(LinksWorld::dropFolder(*link)));
    QVERIFY(model.failedFiles().at(link->record.dropID).empty());
}

void FriendLinksModelTest::wordsTheServicesRefusalOfALink()
{
    const struct {
        int status;
        const char* code;
        const char* message;
        QString shown;
    } cases[] = {
        {429, "too_many_drops", "Limit reached.", "Three links can be open at a time. Close one first."},
        {404, "not_found", "No such project.", "This link no longer exists."},
        {403, "forbidden", "This installation may not make links.", "This installation may not make links."},
    };
    for (const auto& c : cases) {
        LinksWorld world;
        world.shop.server.answer("POST", "/shop/drops",
                                 Answer::json(JSON::object({{"error", c.code}, {"message", c.message}}), c.status));
        FriendLinksModel model(world.session, world.surroundings());
        QVERIFY(testing::finishes(model.create(14, "Photos for Anna")));
        QCOMPARE(model.error(), std::optional(c.shown));
        QVERIFY(model.links().empty());
        QVERIFY(world.keyring.linkAccounts().empty());
        QVERIFY(!model.busy());
        QCOMPARE(model.timerInterval(), std::nullopt);
    }
}

void FriendLinksModelTest::makesNoLinkTheKeyringCannotKeep()
{
    const QString refused = FriendLinksModel::keyringFailureText();
    // A locked keyring: the service is not even asked.
    {
        LinksWorld world;
        world.keyring.store->setRefusals({.locked = true});
        FriendLinksModel model(world.session, world.surroundings());
        QVERIFY(testing::finishes(model.create(14, "Photos for Anna")));
        QCOMPARE(model.error(), std::optional(refused));
        QVERIFY(world.shop.server.requests().empty());
        QVERIFY(model.links().empty());
    }
    // A keyring that refuses the record after the service made the link: the link is closed again.
    {
        LinksWorld world;
        world.keyring.store->setRefusals({.writes = true});
        ServedLink served(world.shop.server, world.projectID(), world.now);
        answerMaking(world.shop.server, served.record.dropID);
        FriendLinksModel model(world.session, world.surroundings());
        QVERIFY(testing::finishes(model.create(14, "Photos for Anna")));
        QCOMPARE(model.error(), std::optional(refused));
        QVERIFY(model.links().empty());
        QCOMPARE(model.timerInterval(), std::nullopt);
        const auto closes = world.shop.server.requests("/shop/drops/" + served.record.dropID);
        QCOMPARE(closes.size(), std::size_t{1});
        QCOMPARE(closes.front().method, std::string("DELETE"));
        QCOMPARE(closes.front().header("Authorization"), std::optional<std::string>("Bearer new-owner-token"));
        QTest::qWait(50);
        QCOMPARE(served.listings(), std::size_t{0});
    }
}

void FriendLinksModelTest::closesALinkWhileTheServiceIsUnreachable()
{
    LinksWorld world;
    const auto kept = world.storedLink(2h);
    const auto closed = world.storedLink(1h);
    FriendLinksModel model(world.session, world.surroundings());
    QVERIFY(passEnded(model, world.session, *kept, 1));

    // Closing reaches the service with the link's token, then forgets the link.
    QVERIFY(testing::finishes(model.close(closed->record)));
    const auto closes = world.shop.server.requests("/shop/drops/" + closed->record.dropID);
    QCOMPARE(closes.size(), std::size_t{1});
    QCOMPARE(closes.front().header("Authorization"), std::optional("Bearer " + closed->record.ownerToken));
    QCOMPARE(droppedIDs(model), std::vector<std::string>{kept->record.dropID});
    QVERIFY(!model.status().contains(closed->record.dropID));

    // With the service out of reach (nothing listens on the port), the link goes all the same, and a
    // pass shows why it could not list.
    Purchases::configuration().apiBase = QStringLiteral("https://127.0.0.1:9/shop/");
    QVERIFY(testing::finishes(model.fetch()));
    QVERIFY(model.error().has_value() && !model.error()->isEmpty());
    QVERIFY(testing::finishes(model.close(kept->record)));
    QVERIFY(model.links().empty());
    QVERIFY(world.keyring.linkAccounts().empty());
    QCOMPARE(world.shop.server.requests("/shop/drops/" + kept->record.dropID).size(), std::size_t{0});
}

void FriendLinksModelTest::publishesItsLinksToOtherAreas()
{
    LinksWorld world;
    const auto link = world.storedLink(2h);
    StudioSession::registerFriendLinksMaker(
        [&world](StudioSession& session) -> QObject* { return new FriendLinksModel(session, world.surroundings()); });
    QObject* links = world.session.friendLinks();
    StudioSession::registerFriendLinksMaker({});
    QVERIFY(FriendLinksModel::of(world.session) == links);
    // The completion screen reads the links as a sequence and asks for the making sheet.
    const QVariant value = links->property("links");
    QVERIFY(value.canConvert<QSequentialIterable>());
    QCOMPARE(value.value<QSequentialIterable>().size(), 1);
    QVERIFY(links->setProperty("wantsCreate", true));
    QVERIFY(FriendLinksModel::of(world.session)->wantsCreate());
    QVERIFY(passEnded(*FriendLinksModel::of(world.session), world.session, *link, 1));
}

RIRAZOVAR_QT_TEST(FriendLinksModelTest)

}  // namespace rirazovar

#include "friend_links_model_test.moc"
