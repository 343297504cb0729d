#include "engine/sharing/secret_service_store.h"

#include <libsecret/secret.h>

#include <memory>

namespace rirazovar {

namespace {

// Every item of ours is of this kind, so that a search never finds another program's items that
// happen to carry the same attributes.
const SecretSchema& itemSchema()
{
    static const SecretSchema schema = {
        "com.tarnwhistle.rirazovar.Secret",
        SECRET_SCHEMA_NONE,
        {{"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
         {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING}},
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};
    return schema;
}

struct ObjectRelease {
    void operator()(gpointer object) const { g_object_unref(object); }
};
using Service = std::unique_ptr<SecretService, ObjectRelease>;
using Collection = std::unique_ptr<SecretCollection, ObjectRelease>;

struct ValueRelease {
    void operator()(SecretValue* value) const { secret_value_unref(value); }
};
using Value = std::unique_ptr<SecretValue, ValueRelease>;

struct TableRelease {
    void operator()(GHashTable* table) const { g_hash_table_unref(table); }
};
using Table = std::unique_ptr<GHashTable, TableRelease>;

struct ItemsRelease {
    void operator()(GList* items) const { g_list_free_full(items, g_object_unref); }
};
using Items = std::unique_ptr<GList, ItemsRelease>;

// A call's failure is only ever a reason for an empty answer: its error is dropped.
struct Failure {
    Failure() = default;
    ~Failure() { g_clear_error(&error); }
    Failure(const Failure&) = delete;
    Failure& operator=(const Failure&) = delete;

    GError* error = nullptr;
};

// The service with a session open for passing secrets; none without a Secret Service on the bus.
Service secretService()
{
    Failure failure;
    return Service(secret_service_get_sync(SECRET_SERVICE_OPEN_SESSION, nullptr, &failure.error));
}

// The attributes of the search or the item. The table borrows the texts, which outlive it.
Table attributes(const std::string& service, const std::string* account)
{
    Table table(g_hash_table_new(g_str_hash, g_str_equal));
    g_hash_table_insert(table.get(), const_cast<char*>("service"), const_cast<char*>(service.c_str()));
    if (account != nullptr)
        g_hash_table_insert(table.get(), const_cast<char*>("account"), const_cast<char*>(account->c_str()));
    return table;
}

// The items of the search, without unlocking any: a locked item comes without its secret.
Items search(SecretService& secrets, const std::string& service, const std::string* account, int flags)
{
    const Table query = attributes(service, account);
    Failure failure;
    return Items(secret_service_search_sync(&secrets, &itemSchema(), query.get(), static_cast<SecretSearchFlags>(flags),
                                            nullptr, &failure.error));
}

bool defaultCollectionUnlocked(SecretService& secrets)
{
    Failure failure;
    const Collection collection(secret_collection_for_alias_sync(&secrets, SECRET_COLLECTION_DEFAULT,
                                                                 SECRET_COLLECTION_NONE, nullptr, &failure.error));
    return collection && !secret_collection_get_locked(collection.get());
}

}  // namespace

bool SecretServiceStore::isWritable() const
{
    const Service secrets = secretService();
    return secrets && defaultCollectionUnlocked(*secrets);
}

std::optional<SecretStore::Bytes> SecretServiceStore::read(std::string_view service, std::string_view account) const
{
    const Service secrets = secretService();
    if (!secrets)
        return std::nullopt;
    const std::string serviceText(service);
    const std::string accountText(account);
    const Items items = search(*secrets, serviceText, &accountText, SECRET_SEARCH_LOAD_SECRETS);
    if (!items)
        return std::nullopt;
    const Value value(secret_item_get_secret(static_cast<SecretItem*>(items->data)));
    if (!value)
        return std::nullopt;
    gsize length = 0;
    const auto* data = reinterpret_cast<const std::uint8_t*>(secret_value_get(value.get(), &length));
    return Bytes(data, data + length);
}

std::vector<std::string> SecretServiceStore::accounts(std::string_view service) const
{
    std::vector<std::string> accounts;
    const Service secrets = secretService();
    if (!secrets)
        return accounts;
    const std::string serviceText(service);
    const Items items = search(*secrets, serviceText, nullptr, SECRET_SEARCH_ALL);
    for (GList* entry = items.get(); entry != nullptr; entry = entry->next) {
        const Table found(secret_item_get_attributes(static_cast<SecretItem*>(entry->data)));
        if (!found)
            continue;
        if (const auto* name = static_cast<const char*>(g_hash_table_lookup(found.get(), "account")))
            accounts.emplace_back(name);
    }
    return accounts;
}

bool SecretServiceStore::write(std::span<const std::uint8_t> data, std::string_view service, std::string_view account,
                               std::string_view label)
{
    const Service secrets = secretService();
    // A locked keyring would ask the user to unlock it: the write fails instead.
    if (!secrets || !defaultCollectionUnlocked(*secrets))
        return false;
    const std::string serviceText(service);
    const std::string accountText(account);
    const std::string labelText(label);
    const Table item = attributes(serviceText, &accountText);
    const Value value(secret_value_new(reinterpret_cast<const gchar*>(data.data()), static_cast<gssize>(data.size()),
                                       "application/octet-stream"));
    Failure failure;
    // An item with the same attributes in the collection is replaced, so one account never has two.
    return secret_service_store_sync(secrets.get(), &itemSchema(), item.get(), SECRET_COLLECTION_DEFAULT,
                                     labelText.c_str(), value.get(), nullptr, &failure.error) != FALSE;
}

bool SecretServiceStore::remove(std::string_view service, std::string_view account)
{
    const Service secrets = secretService();
    if (!secrets)
        return false;
    const std::string serviceText(service);
    const std::string accountText(account);
    const Table item = attributes(serviceText, &accountText);
    Failure failure;
    return secret_service_clear_sync(secrets.get(), &itemSchema(), item.get(), nullptr, &failure.error) != FALSE;
}

}  // namespace rirazovar
