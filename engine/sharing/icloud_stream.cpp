// A shared album published with Public Website: its stream from the partition host the token names,
// then the download addresses of the chosen files in batches, from the host that answered.
#include <array>
#include <charconv>
#include <cstdio>

#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/stored_name.h"
#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"
#include "engine/selection/uploads.h"
#include "engine/sharing/icloud_links.h"
#include "engine/sharing/web_address.h"

namespace rirazovar {

namespace {

constexpr int redirectLimit = 2;
constexpr std::size_t dateLength = 19;  // "2024-05-01T12:30:05"

EngineError albumNotReturned()
{
    return EngineError(localized("iCloud did not return this album. Open the link in your browser, choose Download "
                                 "All, and drop the downloaded file here."));
}

// A character's value in the alphabet of partition numbers; 0 outside it.
int alphabetValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 36;
    return 0;
}

// A name that can stand as the host of an address: letters, digits, "-" and ".", nothing that could
// end the host or start another part of the address.
bool isHostName(std::string_view host)
{
    if (host.empty())
        return false;
    for (const char c : host) {
        if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'))
            return false;
    }
    return true;
}

std::optional<std::string> headerValue(const HeaderFields& headers, std::string_view name)
{
    const std::string wanted = UTF8::asciiLowercased(name);
    for (const auto& [key, value] : headers)
        if (UTF8::asciiLowercased(key) == wanted)
            return value;
    return std::nullopt;
}

// A decimal integer with an optional sign, as a whole; none for anything else or one that overflows.
std::optional<std::int64_t> decimalInteger(std::string_view text)
{
    std::int64_t value = 0;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (first != last && *first == '+')
        ++first;
    const auto result = std::from_chars(first, last, value);
    if (first == last || result.ec != std::errc() || result.ptr != last)
        return std::nullopt;
    return value;
}

// The last component of an address's path, percent-decoded.
std::string lastPathComponent(const Url& url)
{
    const auto parts = webAddressParts(url.text());
    if (!parts)
        return {};
    std::string_view path = parts->path;
    while (path.ends_with('/'))
        path.remove_suffix(1);
    return percentDecoded(path.substr(path.rfind('/') + 1));
}

// A file's name made from the photo's GUID: its letters, digits, "-" and "_".
std::string builtName(std::string_view guid, bool isVideo)
{
    std::string stem;
    for (const char c : guid) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_')
            stem += c;
    }
    if (stem.empty())
        stem = isVideo ? "video" : "photo";
    return stem + (isVideo ? ".mp4" : ".jpg");
}

}  // namespace

std::string ICloudLinks::partitionHost(std::string_view token) const
{
    int partition = 0;
    if (token.size() >= 1 && token[0] == 'A')
        partition = token.size() >= 2 ? alphabetValue(token[1]) : 0;
    else if (token.size() >= 3)
        partition = alphabetValue(token[1]) * 62 + alphabetValue(token[2]);
    std::array<char, 16> number{};
    std::snprintf(number.data(), number.size(), "%02d", partition);
    return hosts_.sharedStreamsBefore + number.data() + hosts_.sharedStreamsAfter;
}

std::pair<JSON, std::string> ICloudLinks::postStream(const std::string& host, const std::string& token,
                                                     const std::string& endpoint, const JSON& body) const
{
    std::string current = host;
    for (int redirects = 0;; ++redirects) {
        // The token and the endpoint are ours; the host may come from a reply.
        const std::string address = "https://" + current + "/" + token + "/sharedstreams/" + endpoint;
        const auto url = Url::parse(address);
        if (!isHostName(current) || !url || url->host() != current)
            throw albumNotReturned();
        const WebAnswer answer = send(address, "application/json", body);
        JSON reply = JSON::object();
        try {
            reply = JSON::parse(answer.body);
        } catch (const JSONParseError&) {
            // A body that is no JSON reads as an empty object.
        }

        if (answer.status == 330) {
            // Another partition holds the album: the header names it, else the body.
            auto next = headerValue(answer.headers, "X-Apple-MMe-Host");
            if (!next)
                next = stringMember(reply, "X-Apple-MMe-Host");
            const std::string suffix = "." + UTF8::asciiLowercased(hosts_.webDomain);
            if (!next || !UTF8::asciiLowercased(*next).ends_with(suffix) || redirects == redirectLimit)
                throw albumNotReturned();
            current = *next;
            continue;
        }
        if (answer.status == 404 || answer.status == 410)
            throw EngineError(localized("This shared album no longer exists, or its Public Website is off. Ask your "
                                        "friend to turn on Public Website for the album and send the link again."));
        if (answer.status >= 200 && answer.status <= 299)
            return {std::move(reply), current};
        throw EngineError(localized("iCloud did not return this album (error %lld). Open the link in your browser, "
                                    "choose Download All, and drop the downloaded file here.",
                                    {std::to_string(answer.status)}));
    }
}

ICloudAlbum ICloudLinks::streamAlbum(const std::string& token) const
{
    const auto [stream, host] = postStream(partitionHost(token), token, "webstream",
                                           JSON::object({{"streamCtag", JSON()}}));
    std::vector<Wanted> kept;
    std::vector<std::string> guids;
    for (const JSON& photo : arrayMember(stream, "photos")) {
        auto chosen = wanted(photo);
        if (!chosen)
            continue;
        if (auto guid = stringMember(photo, "photoGuid"))
            guids.push_back(std::move(*guid));
        kept.push_back(std::move(*chosen));
    }

    // Every batch starts from the host that answered the stream; a redirect holds for its batch only.
    std::map<std::string, Url> urls;
    for (std::size_t first = 0; first < guids.size(); first += locationBatch) {
        const std::size_t end = std::min(guids.size(), first + locationBatch);
        const std::vector<std::string> batch(guids.begin() + static_cast<std::ptrdiff_t>(first),
                                             guids.begin() + static_cast<std::ptrdiff_t>(end));
        const JSON locations = postStream(host, token, "webasseturls", JSON::object({{"photoGuids", JSON::strings(batch)}})).first;
        const JSON* items = locations.find("items");
        for (const auto& [checksum, location] : items ? items->asObject().value_or({}) : std::span<const JSON::Member>{}) {
            const auto place = stringMember(location, "url_location");
            const auto path = stringMember(location, "url_path");
            if (!place || !path)
                continue;
            if (auto url = Url::parse("https://" + *place + *path))
                urls.insert_or_assign(checksum, std::move(*url));
        }
    }

    ICloudAlbum album;
    for (const Wanted& chosen : kept)
        if (auto item = streamItem(chosen, urls))
            album.items.push_back(std::move(*item));
    const auto first = stringMember(stream, "userFirstName");
    const auto last = stringMember(stream, "userLastName");
    std::string owner = first.value_or("");
    if (last)
        owner += (first ? " " : "") + *last;
    if (!owner.empty())
        album.owner = std::move(owner);
    album.title = stringMember(stream, "streamName").value_or("");
    return album;
}

std::optional<ICloudLinks::Wanted> ICloudLinks::wanted(const JSON& photo)
{
    const bool isVideo = stringMember(photo, "mediaAssetType") == "video";
    const JSON* derivatives = photo.find("derivatives");
    std::optional<Wanted> chosen;
    for (const auto& [size, derivative] : derivatives ? derivatives->asObject().value_or({}) : std::span<const JSON::Member>{}) {
        // A video's poster frame is a still: never the file of a video.
        if (isVideo && UTF8::asciiLowercased(size).find("poster") != std::string::npos)
            continue;
        const auto checksum = stringMember(derivative, "checksum");
        if (!checksum)
            continue;
        const JSON* fileSize = derivative.find("fileSize");
        std::int64_t bytes = 0;
        if (fileSize) {
            if (const auto text = fileSize->asStringView())
                bytes = decimalInteger(*text).value_or(0);
            else
                bytes = fileSize->asInt().value_or(0);
        }
        // The largest; the first of equal ones.
        if (!chosen || bytes > chosen->bytes)
            chosen = Wanted{photo, *checksum, bytes};
    }
    return chosen;
}

std::optional<ICloudItem> ICloudLinks::streamItem(const Wanted& wanted, const std::map<std::string, Url>& urls)
{
    const auto guid = stringMember(wanted.photo, "photoGuid");
    const auto url = urls.find(wanted.checksum);
    if (!guid || url == urls.end())
        return std::nullopt;
    const bool isVideo = stringMember(wanted.photo, "mediaAssetType") == "video";
    const std::string last = storedName(lastPathComponent(url->second));
    ICloudItem item{*guid, url->second, isVideo, isUsableFilename(last, 1) ? last : builtName(*guid, isVideo),
                    std::nullopt, std::nullopt, wanted.bytes};
    // The date as written, in no zone.
    if (const auto created = stringMember(wanted.photo, "dateCreated");
        created && UnicodeText::characterCount(*created) >= dateLength) {
        std::string text(UnicodeText::leadingCharacters(*created, dateLength));
        for (char& c : text) {
            if (c == '-')
                c = ':';
            else if (c == 'T')
                c = ' ';
        }
        item.date = Uploads::isoDate(text);
    }
    if (auto full = stringMember(wanted.photo, "contributorFullName"))
        item.contributor = std::move(full);
    else
        item.contributor = stringMember(wanted.photo, "contributorFirstName");
    return item;
}

}  // namespace rirazovar
