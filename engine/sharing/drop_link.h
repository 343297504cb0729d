#pragma once
// The address of the upload page a friend opens for a drop. The page reads the drop id, the link's
// public key and a title from the address's fragment, which browsers never send to a server.
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/url.h"

namespace rirazovar::DropLink {

// siteBase + "drop/" + "#d=<drop id>&k=<public key>&t=<title>": the key is the uncompressed point in
// base64url, the title has its runs of white space made single spaces, is trimmed and cut to its first
// 80 characters, and is percent-encoded so that it cannot end its member of the fragment. Absent when
// the site base does not take a path.
[[nodiscard]] std::optional<Url> url(const Url& siteBase, std::string_view dropID,
                                     std::span<const std::uint8_t> publicKey, std::string_view title);

}  // namespace rirazovar::DropLink
