#include "engine/sharing/keychain_items.h"

#include <string>

#include "engine/sharing/secret_store.h"

namespace rirazovar {

std::optional<std::vector<std::uint8_t>> readKeychainItem(std::string_view service, std::string_view account)
{
    return SecretStore::current()->read(service, account);
}

std::vector<std::vector<std::uint8_t>> readKeychainItems(std::string_view service)
{
    const std::shared_ptr<SecretStore> store = SecretStore::current();
    std::vector<std::vector<std::uint8_t>> items;
    for (const std::string& account : store->accounts(service))
        if (auto data = store->read(service, account))
            items.push_back(std::move(*data));
    return items;
}

bool writeKeychainItem(std::span<const std::uint8_t> data, std::string_view service, std::string_view account,
                       std::string_view label)
{
    return SecretStore::current()->write(data, service, account, label);
}

bool deleteKeychainItem(std::string_view service, std::string_view account)
{
    return SecretStore::current()->remove(service, account);
}

bool canWriteKeychainItems() { return SecretStore::current()->isWritable(); }

}  // namespace rirazovar
