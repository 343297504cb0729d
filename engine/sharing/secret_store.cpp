#include "engine/sharing/secret_store.h"

#include <algorithm>

#include "engine/sharing/secret_service_store.h"

namespace rirazovar {

namespace {

struct Current {
    std::mutex mutex;
    std::shared_ptr<SecretStore> store;
};

Current& current()
{
    static Current current;
    return current;
}

}  // namespace

std::shared_ptr<SecretStore> SecretStore::current()
{
    Current& shared = rirazovar::current();
    const std::lock_guard lock(shared.mutex);
    if (!shared.store)
        shared.store = std::make_shared<SecretServiceStore>();
    return shared.store;
}

void SecretStore::setCurrent(std::shared_ptr<SecretStore> store)
{
    Current& shared = rirazovar::current();
    const std::lock_guard lock(shared.mutex);
    shared.store = std::move(store);
}

// --- MemorySecretStore ---

std::vector<MemorySecretStore::Item>::const_iterator MemorySecretStore::find(std::string_view service,
                                                                             std::string_view account) const
{
    return std::find_if(items_.begin(), items_.end(),
                        [&](const Item& item) { return item.service == service && item.account == account; });
}

bool MemorySecretStore::isWritable() const
{
    const std::lock_guard lock(mutex_);
    return !refusals_.locked;
}

std::optional<SecretStore::Bytes> MemorySecretStore::read(std::string_view service, std::string_view account) const
{
    const std::lock_guard lock(mutex_);
    if (refusals_.locked)
        return std::nullopt;
    const auto found = find(service, account);
    return found != items_.end() ? std::optional(found->data) : std::nullopt;
}

std::vector<std::string> MemorySecretStore::accounts(std::string_view service) const
{
    const std::lock_guard lock(mutex_);
    std::vector<std::string> accounts;
    if (refusals_.locked)
        return accounts;
    for (const Item& item : items_)
        if (item.service == service)
            accounts.push_back(item.account);
    return accounts;
}

bool MemorySecretStore::write(std::span<const std::uint8_t> data, std::string_view service, std::string_view account,
                              std::string_view label)
{
    const std::lock_guard lock(mutex_);
    if (refusals_.locked || refusals_.writes)
        return false;
    Bytes bytes(data.begin(), data.end());
    if (const auto found = find(service, account); found != items_.end()) {
        auto& item = items_[static_cast<std::size_t>(found - items_.begin())];
        item.data = std::move(bytes);
        item.label = std::string(label);
    } else {
        items_.push_back(Item{std::string(service), std::string(account), std::move(bytes), std::string(label)});
    }
    return true;
}

bool MemorySecretStore::remove(std::string_view service, std::string_view account)
{
    const std::lock_guard lock(mutex_);
    if (refusals_.locked)
        return false;
    return std::erase_if(items_, [&](const Item& item) { return item.service == service && item.account == account; }) > 0;
}

void MemorySecretStore::setRefusals(Refusals refusals)
{
    const std::lock_guard lock(mutex_);
    refusals_ = refusals;
}

std::map<std::pair<std::string, std::string>, SecretStore::Bytes> MemorySecretStore::items() const
{
    const std::lock_guard lock(mutex_);
    std::map<std::pair<std::string, std::string>, Bytes> all;
    for (const Item& item : items_)
        all.emplace(std::pair(item.service, item.account), item.data);
    return all;
}

std::optional<std::string> MemorySecretStore::label(std::string_view service, std::string_view account) const
{
    const std::lock_guard lock(mutex_);
    const auto found = find(service, account);
    return found != items_.end() ? std::optional(found->label) : std::nullopt;
}

}  // namespace rirazovar
