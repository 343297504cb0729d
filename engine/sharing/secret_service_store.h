#pragma once
// The desktop's keyring as a SecretStore, over libsecret and the Secret Service on the session bus
// (GNOME Keyring, KWallet's service …). Items carry the attributes "service" and "account" and lie in
// the default collection, the login keyring. The store never unlocks anything and so never asks the
// user: a locked keyring reads as empty and refuses writes. Without a Secret Service, reads give
// nothing and writes fail. Calls block their caller for a round trip on the bus; any thread.
#include "engine/sharing/secret_store.h"

namespace rirazovar {

class SecretServiceStore : public SecretStore {
public:
    [[nodiscard]] bool isWritable() const override;
    [[nodiscard]] std::optional<Bytes> read(std::string_view service, std::string_view account) const override;
    [[nodiscard]] std::vector<std::string> accounts(std::string_view service) const override;
    bool write(std::span<const std::uint8_t> data, std::string_view service, std::string_view account,
               std::string_view label) override;
    bool remove(std::string_view service, std::string_view account) override;
};

}  // namespace rirazovar
