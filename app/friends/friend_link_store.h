#pragma once
// Where the upload links are kept between runs: one item per link in the user's keyring (the current
// SecretStore), under one service for the links of every project, the link's drop id as the account and
// the record's JSON text as the secret. A project finds its links by reading them all. The secret text
// holds the link's private key and owner token: it goes only to the keyring, never to a log, a file or
// the screen. Without a usable keyring nothing is kept and nothing is found; there is no other place.
// Synchronous, on the GUI thread: one call of the keyring per link.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/friends/friend_link.h"

namespace rirazovar {

inline constexpr std::string_view friendLinksService = "com.tarnwhistle.rirazovar.drops";
// What the desktop's keyring shows for an item.
inline constexpr std::string_view friendLinkLabel = "Rirazovar upload link";

// The links stored for the project, newest first. Items whose data is no record are passed over and
// left where they are.
[[nodiscard]] std::vector<FriendLink> loadUploadLinks(const std::string& projectID);
// Writes the link's item, replacing one with the same drop id; false when the keyring did not keep it.
bool storeLink(const FriendLink& link);
// Removes the link's item; what the keyring answers changes nothing for the caller.
void deleteStoredLink(const FriendLink& link);

// The project's name towards the drops service: the SHA-256 (hex) of the project folder's canonical
// path, so that it stays the same for one folder, differs between projects and tells the service no
// path. Empty when the path cannot be resolved.
[[nodiscard]] std::string friendLinkProjectID(const std::filesystem::path& project);

}  // namespace rirazovar
