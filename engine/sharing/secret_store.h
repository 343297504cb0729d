#pragma once
// Where the user's small secrets live: items named by a service and an account, each holding an
// opaque byte string, private to the user and kept on this computer. The operations know nothing of
// what they store and report no reasons: a read gives nothing, a write or a removal gives false.
//
// The process has one current store, the desktop's Secret Service unless replaced (tests put an
// in-memory store in its place, so that they never touch the user's keyring).
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace rirazovar {

class SecretStore {
public:
    using Bytes = std::vector<std::uint8_t>;

    virtual ~SecretStore() = default;

    // Whether items can be written now: the store is reachable and the place new items go is unlocked.
    [[nodiscard]] virtual bool isWritable() const = 0;
    // The item's data; none when there is no such item, it is locked, or the store cannot be reached.
    [[nodiscard]] virtual std::optional<Bytes> read(std::string_view service, std::string_view account) const = 0;
    // The accounts of the service's items, in the order the store lists them; empty when the store
    // cannot be reached.
    [[nodiscard]] virtual std::vector<std::string> accounts(std::string_view service) const = 0;
    // Stores the data as the item's, replacing what an item of that service and account held (so there
    // is never a second), or adding the item under the label the desktop shows for it. True when stored.
    virtual bool write(std::span<const std::uint8_t> data, std::string_view service, std::string_view account,
                       std::string_view label) = 0;
    // Removes every item of that service and account; true when one was removed.
    virtual bool remove(std::string_view service, std::string_view account) = 0;

    // The current store: the Secret Service (made on first use) unless replaced. Any thread.
    [[nodiscard]] static std::shared_ptr<SecretStore> current();
    // Replaces the current store; none brings the Secret Service back.
    static void setCurrent(std::shared_ptr<SecretStore> store);
};

// A store in memory, for tests: items in the order they were first written. It can be made to refuse,
// as a locked keyring does: reads, writes, or writing only (its state claims to be writable all the
// same, as a keyring locked between a check and a write would).
class MemorySecretStore : public SecretStore {
public:
    struct Refusals {
        bool locked = false;  // reads give nothing, writes and removals fail, not writable
        bool writes = false;  // writes fail, everything else works
    };

    [[nodiscard]] bool isWritable() const override;
    [[nodiscard]] std::optional<Bytes> read(std::string_view service, std::string_view account) const override;
    [[nodiscard]] std::vector<std::string> accounts(std::string_view service) const override;
    bool write(std::span<const std::uint8_t> data, std::string_view service, std::string_view account,
               std::string_view label) override;
    bool remove(std::string_view service, std::string_view account) override;

    void setRefusals(Refusals refusals);
    // Every item, refusals aside: (service, account) → data, and each item's label.
    [[nodiscard]] std::map<std::pair<std::string, std::string>, Bytes> items() const;
    [[nodiscard]] std::optional<std::string> label(std::string_view service, std::string_view account) const;

private:
    struct Item {
        std::string service;
        std::string account;
        Bytes data;
        std::string label;
    };

    [[nodiscard]] std::vector<Item>::const_iterator find(std::string_view service, std::string_view account) const;

    mutable std::mutex mutex_;
    std::vector<Item> items_;
    Refusals refusals_;
};

}  // namespace rirazovar
