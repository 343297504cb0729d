#include "app/friends/friend_link_store.h"

#include <algorithm>
#include <system_error>

#include "engine/core/json.h"
#include "engine/core/sha256.h"
#include "engine/sharing/keychain_items.h"

namespace rirazovar {

std::vector<FriendLink> loadUploadLinks(const std::string& projectID)
{
    std::vector<FriendLink> links;
    for (const std::vector<std::uint8_t>& data : readKeychainItems(friendLinksService)) {
        std::optional<FriendLink> link;
        try {
            link = FriendLink::fromStored(JSON::parse(std::span<const std::uint8_t>(data)));
        } catch (const JSONParseError&) {
            // Another program's item, or one of an older form: not a link of ours to read or remove.
        }
        if (link && link->projectID == projectID)
            links.push_back(std::move(*link));
    }
    std::stable_sort(links.begin(), links.end(),
                     [](const FriendLink& a, const FriendLink& b) { return a.created > b.created; });
    return links;
}

bool storeLink(const FriendLink& link)
{
    const std::string text = link.stored().pythonCanonicalText();
    return writeKeychainItem(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()),
                             friendLinksService, link.dropID, friendLinkLabel);
}

void deleteStoredLink(const FriendLink& link)
{
    // A keyring that refuses leaves the item for a later run to find; the link is gone from the
    // project's list all the same.
    static_cast<void>(deleteKeychainItem(friendLinksService, link.dropID));
}

std::string friendLinkProjectID(const std::filesystem::path& project)
{
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::canonical(project, error);
    if (error || canonical.empty())
        return {};
    return sha256Hex(canonical.string());
}

}  // namespace rirazovar
