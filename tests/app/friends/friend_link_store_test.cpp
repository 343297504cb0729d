#include "app/friends/friend_link_store.h"

#include <QTest>

#include "tests/app/friends/friend_links_fixture.h"
#include "tests/support/app/qt_test_main.h"

namespace rirazovar {

namespace {

namespace fs = std::filesystem;
using Time = FriendLink::Time;

FriendLink linkOf(const std::string& dropID, const std::string& projectID, std::int64_t created)
{
    return FriendLink{dropID, projectID, LinkKey::generate().raw(), "token-" + dropID, "Photos for Anna",
                      "2030-05-08T12:00:00Z", Time(std::chrono::seconds(created))};
}

std::vector<std::string> dropIDs(const std::vector<FriendLink>& links)
{
    std::vector<std::string> ids;
    for (const FriendLink& link : links)
        ids.push_back(link.dropID);
    return ids;
}

void writeRaw(testing::MemoryKeyring& keyring, const std::string& account, const std::string& text)
{
    QVERIFY(keyring.store->write(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                                     friendLinksService, account, friendLinkLabel));
}

}  // namespace

class FriendLinkStoreTest : public QObject {
    Q_OBJECT
private slots:
    void loadsEachProjectsLinksNewestFirst();
    void passesOverItemsThatAreNoRecordAndLeavesThem();
    void keepsOneItemPerLink();
    void namesAProjectByItsFolder();
};

void FriendLinkStoreTest::loadsEachProjectsLinksNewestFirst()
{
    testing::MemoryKeyring keyring;
    const FriendLink onlyB = linkOf("b-only", "project-b", 5000);
    for (const FriendLink& link : {linkOf("a-middle", "project-a", 2000), onlyB, linkOf("a-newest", "project-a", 3000),
                                   linkOf("a-oldest", "project-a", 1000)})
        QVERIFY(storeLink(link));
    QCOMPARE(dropIDs(loadUploadLinks("project-a")), (std::vector<std::string>{"a-newest", "a-middle", "a-oldest"}));
    // Loaded as stored.
    QVERIFY(loadUploadLinks("project-b") == std::vector<FriendLink>{onlyB});
    QVERIFY(loadUploadLinks("").empty());
    QCOMPARE(keyring.store->label(friendLinksService, "b-only"), std::optional<std::string>("Rirazovar upload link"));

    // A keyring that refuses gives nothing.
    keyring.store->setRefusals({.locked = true});
    QVERIFY(loadUploadLinks("project-a").empty());
}

void FriendLinkStoreTest::passesOverItemsThatAreNoRecordAndLeavesThem()
{
    testing::MemoryKeyring keyring;
    QVERIFY(storeLink(linkOf("kept", "project", 1000)));
    writeRaw(keyring, "not-json", "{\"dropID\": ");
    JSON withoutCreated = linkOf("no-time", "project", 1000).stored();
    withoutCreated.remove("created");
    writeRaw(keyring, "no-time", withoutCreated.pythonCanonicalText());
    writeRaw(keyring, "latin", "\xff\xfe");

    QCOMPARE(dropIDs(loadUploadLinks("project")), std::vector<std::string>{"kept"});
    QCOMPARE(keyring.linkAccounts(), (std::vector<std::string>{"kept", "not-json", "no-time", "latin"}));
}

void FriendLinkStoreTest::keepsOneItemPerLink()
{
    testing::MemoryKeyring keyring;
    FriendLink link = linkOf("drop", "project", 1000);
    QVERIFY(storeLink(link));
    link.title = "Photos for Ben";
    QVERIFY(storeLink(link));
    QCOMPARE(keyring.linkAccounts(), std::vector<std::string>{"drop"});
    QCOMPARE(loadUploadLinks("project").front().title, std::string("Photos for Ben"));
    // The item holds the record's text and nothing else.
    const auto data = keyring.store->read(friendLinksService, "drop");
    QVERIFY(FriendLink::fromStored(JSON::parse(std::span<const std::uint8_t>(*data))) == link);

    deleteStoredLink(link);
    QVERIFY(keyring.linkAccounts().empty());
    // A refused write tells the caller.
    keyring.store->setRefusals({.writes = true});
    QVERIFY(!storeLink(link));
    QVERIFY(keyring.linkAccounts().empty());
}

void FriendLinkStoreTest::namesAProjectByItsFolder()
{
    const testing::TemporaryFolder folder;
    fs::create_directories(folder / "one");
    fs::create_directories(folder / "two");
    fs::create_directory_symlink(folder / "one", folder / "link-to-one");
    const std::string one = friendLinkProjectID(folder / "one");
    QCOMPARE(one.size(), std::size_t{64});
    QVERIFY(one.find_first_not_of("0123456789abcdef") == std::string::npos);
    QCOMPARE(friendLinkProjectID(folder / "one"), one);
    QCOMPARE(friendLinkProjectID(folder / "link-to-one"), one);
    QCOMPARE(friendLinkProjectID(folder / "two" / ".." / "one"), one);
    QVERIFY(friendLinkProjectID(folder / "two") != one);
    // No path reaches the service.
    QVERIFY(one.find("one") == std::string::npos);
    QCOMPARE(friendLinkProjectID(folder / "missing"), std::string());
}

RIRAZOVAR_QT_TEST(FriendLinkStoreTest)

}  // namespace rirazovar

#include "friend_link_store_test.moc"
