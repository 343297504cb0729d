#pragma once
// Web addresses taken apart by libcurl's parser, for the checks the iCloud clients make on addresses
// from pasted text and from the service's replies.
#include <optional>
#include <string>
#include <string_view>

namespace rirazovar {

struct WebAddressParts {
    std::string scheme;
    std::string host;  // as written
    bool hasUser = false;
    std::optional<std::string> port;
    std::string path;  // as written, percent-escapes and dot segments included; "/" when empty
    std::optional<std::string> query;
    std::optional<std::string> fragment;
};

// The parts of an absolute address of any scheme with a host; none for a text libcurl refuses.
[[nodiscard]] std::optional<WebAddressParts> webAddressParts(std::string_view text);

// The text with every "%" and two hexadecimal digits made the byte they name; other "%" signs stay.
[[nodiscard]] std::string percentDecoded(std::string_view text);

}  // namespace rirazovar
