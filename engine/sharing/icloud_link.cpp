#include "engine/sharing/icloud_link.h"

#include "engine/core/text_trimming.h"
#include "engine/core/utf8.h"
#include "engine/sharing/web_address.h"

namespace rirazovar {

namespace {

constexpr std::size_t shortestToken = 10;
constexpr std::size_t longestToken = 64;

// The pieces of a text between separators, empty pieces dropped.
std::vector<std::string_view> pieces(std::string_view text, char separator)
{
    std::vector<std::string_view> found;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(separator), text.size());
        if (end > 0)
            found.push_back(text.substr(0, end));
        text.remove_prefix(std::min(text.size(), end + 1));
    }
    return found;
}

// What a pasted link is trimmed of: white space, line breaks and the punctuation of the sentence it
// ended.
bool isTrimmedAroundLink(char32_t c)
{
    return isSpaceOrLineBreak(c) || c == '.' || c == ',' || c == ';' || c == ')';
}

// Where free text is cut into pieces that may each be a link.
bool separatesPieces(char32_t c)
{
    return isSpaceOrLineBreak(c) || c == '<' || c == '>' || c == '"';
}

}  // namespace

std::string ICloudHosts::sharedAlbumAddress() const
{
    return "www." + webDomain + "/sharedalbum";
}

std::string ICloudHosts::photosAddress() const
{
    return "www." + webDomain + "/photos";
}

bool ICloudHosts::liesIn(std::string_view host, std::string_view domain)
{
    const std::string lower = UTF8::asciiLowercased(host);
    const std::string lowerDomain = UTF8::asciiLowercased(domain);
    if (lowerDomain.empty())
        return false;
    return lower == lowerDomain ||
           (lower.size() > lowerDomain.size() && lower.ends_with(lowerDomain) &&
            lower[lower.size() - lowerDomain.size() - 1] == '.');
}

bool ICloudLink::isToken(std::string_view text)
{
    if (text.size() < shortestToken || text.size() > longestToken)
        return false;
    for (const char c : text) {
        const bool allowed = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' ||
                             c == '-';
        if (!allowed)
            return false;
    }
    return true;
}

std::optional<ICloudLink> ICloudLink::find(std::string_view text, const ICloudHosts& hosts)
{
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t begin = at;
        const char32_t scalar = UTF8::decode(text, at);
        if (!separatesPieces(scalar))
            continue;
        if (begin > start)
            if (auto link = parse(text.substr(start, begin - start), hosts))
                return link;
        start = at;
    }
    if (text.size() > start)
        return parse(text.substr(start), hosts);
    return std::nullopt;
}

std::optional<ICloudLink> ICloudLink::parse(std::string_view text, const ICloudHosts& hosts)
{
    std::string address(trimmedBy(text, isTrimmedAroundLink));
    if (address.find("://") == std::string::npos)
        address = "https://" + address;
    const auto parts = webAddressParts(address);
    if (!parts || !ICloudHosts::liesIn(parts->host, hosts.webDomain))
        return std::nullopt;

    const std::string path = UTF8::asciiLowercased(parts->path);
    if (path.starts_with("/sharedalbum")) {
        if (!parts->fragment)
            return std::nullopt;
        const auto fragmentPieces = pieces(*parts->fragment, ';');
        if (fragmentPieces.empty() || !isToken(fragmentPieces.front()))
            return std::nullopt;
        return sharedAlbum(std::string(fragmentPieces.front()));
    }
    if (path.starts_with("/photos")) {
        // The root, "photos…" and the next component: the id, as written.
        if (const auto components = pieces(parts->path, '/'); components.size() >= 2 && isToken(components[1]))
            return photos(std::string(components[1]));
        if (parts->fragment && isToken(*parts->fragment))
            return photos(*parts->fragment);
    }
    return std::nullopt;
}

}  // namespace rirazovar
