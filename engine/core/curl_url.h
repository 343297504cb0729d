#pragma once
// libcurl's parsed web addresses, for the engine's files that work with libcurl themselves (it is not
// part of any library's public interface).
#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>

namespace rirazovar {

// A parsed address that cleans up after itself: UrlHandle url(curl_url(), &curl_url_cleanup).
using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

// One part of a parsed address; absent when the address has none.
[[nodiscard]] std::optional<std::string> urlPart(CURLU* url, CURLUPart which);

}  // namespace rirazovar
