#pragma once
// One friend upload link (a drop, in the drops service's words) as this computer keeps it: what the
// service gave when the link was made, the link's private key, which never leaves this computer, and
// the title friends see. The record lives in the user's keyring (friend_link_store.h); its share
// address carries the public half of the key to friends.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/url.h"
#include "engine/sharing/link_key.h"

namespace rirazovar {

struct FriendLink {
    using Time = std::chrono::system_clock::time_point;

    std::string dropID;                       // the service's id of the link: its identity
    std::string projectID;                    // the project it was made for (friendLinkProjectID)
    std::vector<std::uint8_t> privateKeyRaw;  // the link key's 32-byte private scalar: a secret
    std::string ownerToken;                   // authorises listing, deleting and closing: a secret
    std::string title;                        // shown to friends on the upload page
    std::string expiresAt;                    // as the service wrote it, parsed only for display
    Time created;                             // when this computer made the record, in whole microseconds

    friend bool operator==(const FriendLink&, const FriendLink&) = default;

    // The stored form: an object of the seven fields under their names; the key as standard Base64
    // (padded), "created" as the seconds (fractional) since 2001-01-01T00:00:00Z.
    [[nodiscard]] JSON stored() const;
    // The record of a stored form; none when a field is missing or of another type, or the key is no
    // Base64. Other members are ignored.
    [[nodiscard]] static std::optional<FriendLink> fromStored(const JSON& value);

    // The link key; none when privateKeyRaw is no P-256 private scalar.
    [[nodiscard]] std::optional<LinkKey> key() const;
    // The upload page's address friends open: on the maker's website (Purchases::websiteHost()), with
    // the drop id, the public key and the title in its fragment. None without a key.
    [[nodiscard]] std::optional<Url> shareURL() const;
    // expiresAt read as an internet date-time, without or else with fractional seconds.
    [[nodiscard]] std::optional<Time> expiryDate() const;
};

// An internet date-time: "YYYY-MM-DDTHH:MM:SS", with fractional seconds (one digit or more) exactly
// when asked for, then "Z" or an offset "+HH:MM" / "-HH:MM". None for any other text, or a day or time
// that does not exist.
[[nodiscard]] std::optional<FriendLink::Time> internetDateTime(std::string_view text, bool fractionalSeconds);

// "created" of the stored form: seconds since 2001-01-01T00:00:00Z, and back to whole microseconds.
[[nodiscard]] double secondsSince2001(FriendLink::Time time);
[[nodiscard]] FriendLink::Time timeSince2001(double seconds);

}  // namespace rirazovar
