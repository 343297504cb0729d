#include "engine/core/url.h"

namespace rirazovar {

namespace {

bool isLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool urlIsDigit(char c)
{
    return c >= '0' && c <= '9';
}

}  // namespace

std::optional<Url> Url::parse(std::string_view text)
{
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte == 0x7F)
            return std::nullopt;
    }
    const std::size_t colon = text.find(':');
    if (colon == std::string_view::npos || colon == 0 || !isLetter(text.front()))
        return std::nullopt;
    for (const char c : text.substr(0, colon)) {
        if (!isLetter(c) && !urlIsDigit(c) && c != '+' && c != '-' && c != '.')
            return std::nullopt;
    }

    Url url;
    url.text_ = std::string(text);
    url.scheme_ = std::string(text.substr(0, colon));
    const std::string_view rest = text.substr(colon + 1);
    if (rest.substr(0, 2) == "//") {
        std::string_view authority = rest.substr(2);
        authority = authority.substr(0, authority.find_first_of("/?#"));
        if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
            authority.remove_prefix(at + 1);
        if (authority.starts_with('[')) {
            const std::size_t close = authority.find(']');
            if (close == std::string_view::npos)
                return std::nullopt;
            url.host_ = std::string(authority.substr(1, close - 1));
        } else {
            url.host_ = std::string(authority.substr(0, authority.find(':')));
        }
    }
    return url;
}

bool Url::isPlainHTTPS() const
{
    if (scheme_.size() != 5)
        return false;
    static constexpr std::string_view https = "https";
    for (std::size_t i = 0; i < https.size(); ++i) {
        const char c = scheme_[i];
        const char lower = (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
        if (lower != https[i])
            return false;
    }
    return host_.has_value() && !host_->empty();
}

std::string percentEncoded(std::string_view text, std::string_view kept)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (isLetter(c) || urlIsDigit(c) || (byte < 0x80 && kept.find(c) != std::string_view::npos)) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0f];
        }
    }
    return encoded;
}

}  // namespace rirazovar
