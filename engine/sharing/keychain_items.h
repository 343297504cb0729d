#pragma once
// The keyring items of the application: small secrets, each named by a service and an account, in the
// current SecretStore (the desktop's keyring). None of these throws or tells why it failed: callers see
// nothing, an empty list or false. Any thread; each call is one or two independent calls of the store,
// so two writers of the same new item at once may both add it, the store keeping one.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace rirazovar {

// The data of the item; none when there is no such item or the store refuses.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> readKeychainItem(std::string_view service,
                                                                       std::string_view account);
// The data of every item of the service that can be read, in the order the store lists them: the
// accounts are listed first, then each one's data is read; an item that gives none is left out.
[[nodiscard]] std::vector<std::vector<std::uint8_t>> readKeychainItems(std::string_view service);
// Stores the data as the item's, replacing an item with the same service and account or adding one
// with the label the desktop shows for it. True when stored.
bool writeKeychainItem(std::span<const std::uint8_t> data, std::string_view service, std::string_view account,
                       std::string_view label);
// Removes the item; true when there was one to remove.
bool deleteKeychainItem(std::string_view service, std::string_view account);
// Whether an item can be written now (the keyring is there and unlocked), for a caller that must not
// start what it could not keep.
[[nodiscard]] bool canWriteKeychainItems();

}  // namespace rirazovar
