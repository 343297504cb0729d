#include "engine/sharing/web_address.h"

#include "engine/core/curl_url.h"

namespace rirazovar {

namespace {

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

}  // namespace

std::optional<WebAddressParts> webAddressParts(std::string_view text)
{
    const std::string address(text);
    UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, address.c_str(), CURLU_NON_SUPPORT_SCHEME | CURLU_PATH_AS_IS) != CURLUE_OK)
        return std::nullopt;
    auto scheme = urlPart(url.get(), CURLUPART_SCHEME);
    auto host = urlPart(url.get(), CURLUPART_HOST);
    if (!scheme || !host)
        return std::nullopt;
    return WebAddressParts{std::move(*scheme),
                           std::move(*host),
                           urlPart(url.get(), CURLUPART_USER).has_value() || urlPart(url.get(), CURLUPART_PASSWORD).has_value(),
                           urlPart(url.get(), CURLUPART_PORT),
                           urlPart(url.get(), CURLUPART_PATH).value_or("/"),
                           urlPart(url.get(), CURLUPART_QUERY),
                           urlPart(url.get(), CURLUPART_FRAGMENT)};
}

std::string percentDecoded(std::string_view text)
{
    std::string decoded;
    decoded.reserve(text.size());
    for (std::size_t at = 0; at < text.size(); ++at) {
        const bool escape = text[at] == '%' && at + 2 < text.size();
        const int high = escape ? hexValue(text[at + 1]) : -1;
        const int low = escape ? hexValue(text[at + 2]) : -1;
        if (high >= 0 && low >= 0) {
            decoded += static_cast<char>(high * 16 + low);
            at += 2;
        } else {
            decoded += text[at];
        }
    }
    return decoded;
}

}  // namespace rirazovar
