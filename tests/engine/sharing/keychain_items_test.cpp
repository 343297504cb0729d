#include "engine/sharing/keychain_items.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/sharing/secret_service_store.h"
#include "engine/sharing/secret_store.h"
#include "tests/engine/sharing/keyring_daemon.h"

namespace rirazovar {
namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes(std::string_view text) { return Bytes(text.begin(), text.end()); }

// The current store is the given one while the value lives, then the Secret Service again.
class CurrentStore {
public:
    explicit CurrentStore(std::shared_ptr<SecretStore> store) { SecretStore::setCurrent(std::move(store)); }
    ~CurrentStore() { SecretStore::setCurrent(nullptr); }
    CurrentStore(const CurrentStore&) = delete;
    CurrentStore& operator=(const CurrentStore&) = delete;
};

std::set<Bytes> asSet(const std::vector<Bytes>& items) { return std::set<Bytes>(items.begin(), items.end()); }

// What every store must do, through the keychain operations on the current store. Each call names its
// own services, so that a keyring used before holds nothing of theirs.
void expectItemBehaviour(const std::string& prefix)
{
    const std::string service = prefix + ".drops";
    const std::string other = prefix + ".other";
    const std::string empty = prefix + ".empty";
    const Bytes binary{0x00, 0xFF, 0x7B, 0x00, 0x22, 0x80};

    EXPECT_TRUE(canWriteKeychainItems());
    // Writing an item that does not exist adds it; writing it again replaces its data, one item kept.
    ASSERT_TRUE(writeKeychainItem(bytes("first"), service, "link-a", "Rirazovar upload link"));
    EXPECT_EQ(readKeychainItem(service, "link-a"), bytes("first"));
    ASSERT_TRUE(writeKeychainItem(binary, service, "link-a", "Rirazovar upload link"));
    EXPECT_EQ(readKeychainItem(service, "link-a"), binary);
    EXPECT_EQ(readKeychainItems(service), std::vector<Bytes>{binary});

    ASSERT_TRUE(writeKeychainItem(bytes("second"), service, "link-b", "Rirazovar upload link"));
    ASSERT_TRUE(writeKeychainItem(bytes("elsewhere"), other, "link-a", "Rirazovar upload link"));
    // Items of other services are never returned.
    EXPECT_EQ(asSet(readKeychainItems(service)), (std::set<Bytes>{binary, bytes("second")}));
    EXPECT_EQ(readKeychainItems(other), std::vector<Bytes>{bytes("elsewhere")});
    EXPECT_EQ(readKeychainItem(service, "link-a"), binary);

    // A missing item, and a service without items.
    EXPECT_EQ(readKeychainItem(service, "link-c"), std::nullopt);
    EXPECT_TRUE(readKeychainItems(empty).empty());

    EXPECT_TRUE(deleteKeychainItem(service, "link-a"));
    EXPECT_FALSE(deleteKeychainItem(service, "link-a"));
    EXPECT_EQ(readKeychainItem(service, "link-a"), std::nullopt);
    EXPECT_EQ(readKeychainItems(service), std::vector<Bytes>{bytes("second")});
    EXPECT_EQ(readKeychainItems(other), std::vector<Bytes>{bytes("elsewhere")});
}

// What a store that cannot be used gives: nothing to read, and no write.
void expectNothingWorks(const std::string& service)
{
    EXPECT_FALSE(canWriteKeychainItems());
    EXPECT_EQ(readKeychainItem(service, "link-a"), std::nullopt);
    EXPECT_TRUE(readKeychainItems(service).empty());
    EXPECT_FALSE(writeKeychainItem(bytes("data"), service, "link-b", "Rirazovar upload link"));
    EXPECT_EQ(readKeychainItem(service, "link-b"), std::nullopt);
}

TEST(KeychainItems, KeepItemsInTheMemoryStoreAsInTheKeyring)
{
    const auto store = std::make_shared<MemorySecretStore>();
    const CurrentStore current(store);
    expectItemBehaviour("com.example.memory");
    EXPECT_EQ(store->label("com.example.memory.drops", "link-b"), "Rirazovar upload link");
}

TEST(KeychainItems, ReadNothingAndWriteNothingWhileTheStoreIsLocked)
{
    const auto store = std::make_shared<MemorySecretStore>();
    const CurrentStore current(store);
    ASSERT_TRUE(writeKeychainItem(bytes("kept"), "com.example.locked", "link-a", "label"));
    store->setRefusals({.locked = true});
    expectNothingWorks("com.example.locked");
    EXPECT_FALSE(deleteKeychainItem("com.example.locked", "link-a"));
    store->setRefusals({});
    EXPECT_EQ(readKeychainItem("com.example.locked", "link-a"), bytes("kept"));
}

// A store whose item "broken" is listed but gives no data.
class OneUnreadable : public MemorySecretStore {
public:
    [[nodiscard]] std::optional<Bytes> read(std::string_view service, std::string_view account) const override
    {
        return account == "broken" ? std::nullopt : MemorySecretStore::read(service, account);
    }
};

TEST(KeychainItems, LeaveOutAnItemThatCannotBeReadAndKeepTheOrder)
{
    const auto store = std::make_shared<OneUnreadable>();
    const CurrentStore current(store);
    for (const char* account : {"c-first", "broken", "a-last"})
        ASSERT_TRUE(writeKeychainItem(bytes(account), "com.example.order", account, "label"));
    EXPECT_EQ(readKeychainItems("com.example.order"), (std::vector<Bytes>{bytes("c-first"), bytes("a-last")}));
}

// --- The desktop's keyring: a real gnome-keyring-daemon on the tests' own session bus ---

#define NEED_PRIVATE_BUS()                                                                                        \
    do {                                                                                                          \
        if (!testing::onPrivateSessionBus())                                                                      \
            GTEST_SKIP() << "Needs the tests' own session bus: ctest's sharing_keyring entries run this under " \
                            "dbus-run-session.";                                                                 \
    } while (false)

class SecretServiceStoreTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (testing::onPrivateSessionBus())
            daemon = std::make_unique<testing::KeyringDaemon>();
    }
    static void TearDownTestSuite() { daemon.reset(); }

    void SetUp() override
    {
        NEED_PRIVATE_BUS();
        ASSERT_TRUE(daemon && daemon->running());
    }

    static std::unique_ptr<testing::KeyringDaemon> daemon;
    // The default store, the Secret Service.
    CurrentStore current{nullptr};
};

std::unique_ptr<testing::KeyringDaemon> SecretServiceStoreTest::daemon;

TEST_F(SecretServiceStoreTest, KeepsItemsInTheLoginKeyring)
{
    expectItemBehaviour("com.example.keyring");
}

TEST_F(SecretServiceStoreTest, KeepsEachItemApartFromTheOthers)
{
    const std::string service = "com.example.apart";
    for (const char* account : {"one", "two", "three"})
        ASSERT_TRUE(writeKeychainItem(bytes(std::string("data of ") + account), service, account, "label"));
    SecretServiceStore store;
    std::vector<std::string> accounts = store.accounts(service);
    std::sort(accounts.begin(), accounts.end());
    EXPECT_EQ(accounts, (std::vector<std::string>{"one", "three", "two"}));
    for (const char* account : {"one", "two", "three"})
        EXPECT_EQ(readKeychainItem(service, account), bytes(std::string("data of ") + account)) << account;
    // An account that is a prefix of another, or another's in other case, names no item.
    EXPECT_EQ(readKeychainItem(service, "on"), std::nullopt);
    EXPECT_EQ(readKeychainItem(service, "ONE"), std::nullopt);
}

// Locking the keyring ends the suite's use of it: this suite runs apart from the one above.
class SecretServiceLockedTest : public SecretServiceStoreTest {};

TEST_F(SecretServiceLockedTest, ReadsNothingAndWritesNothingOnceTheKeyringIsLocked)
{
    ASSERT_TRUE(writeKeychainItem(bytes("kept"), "com.example.locked", "link-a", "label"));
    ASSERT_TRUE(daemon->lock());
    expectNothingWorks("com.example.locked");
}

// Without a Secret Service on the bus.
TEST(SecretServiceAbsentTest, ReadsNothingAndWritesNothing)
{
    NEED_PRIVATE_BUS();
    ASSERT_FALSE(testing::busNameOwned(testing::KeyringDaemon::serviceName));
    const CurrentStore current(nullptr);
    expectNothingWorks("com.example.absent");
    EXPECT_FALSE(deleteKeychainItem("com.example.absent", "link-a"));
}

}  // namespace
}  // namespace rirazovar
