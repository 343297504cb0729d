// The look-up entry, the transport, downloads, and the iCloud Photos link's flow: resolve the short id
// into the share, then query its records page by page. The shared album's flow is in icloud_stream.cpp.
#include "engine/sharing/icloud_links.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <system_error>

#include "engine/core/base64.h"
#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/stored_name.h"
#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"
#include "engine/sharing/web_address.h"

namespace rirazovar {

namespace {

// The silence after which a request gives up, and a file's download.
constexpr std::chrono::seconds requestTimeout{30};
constexpr std::chrono::seconds linkFileTimeout{60};
constexpr std::size_t longestFilename = 120;  // characters
constexpr std::size_t longestBuiltStem = 24;
constexpr std::int64_t resultsLimit = 200;

const std::string cloudKitQuery = "?ckjsBuildVersion=1&ckjsVersion=2.0";

EngineError linkGone()
{
    return EngineError(localized("This iCloud link no longer works: it expired, or your friend stopped sharing it. "
                                 "Ask for a new link."));
}

EngineError photosNotReturned()
{
    return EngineError(localized("iCloud did not return the photos behind this link. Open the link in your browser, "
                                 "choose Download All, and drop the downloaded file here."));
}

// The member at the end of a path of keys; null when any step is missing.
JSON memberAt(const JSON& value, std::initializer_list<std::string_view> keys)
{
    const JSON* at = &value;
    for (const std::string_view key : keys) {
        at = at->find(key);
        if (at == nullptr)
            return JSON();
    }
    return *at;
}

std::optional<std::string> stringAt(const JSON& value, std::initializer_list<std::string_view> keys)
{
    return memberAt(value, keys).asString();
}

// A number of milliseconds since 1970 as seconds.
std::optional<double> secondsFromMilliseconds(const JSON& value)
{
    const auto milliseconds = value.asDouble();
    if (!milliseconds || !std::isfinite(*milliseconds))
        return std::nullopt;
    return *milliseconds / 1000;
}

// The time a clock of nanoseconds can hold (the years 1678 to 2261); none beyond.
std::optional<std::chrono::system_clock::time_point> timePoint(double seconds)
{
    constexpr double reach = 9.2e9;
    if (!std::isfinite(seconds) || std::fabs(seconds) >= reach)
        return std::nullopt;
    return std::chrono::system_clock::time_point(
        std::chrono::duration_cast<std::chrono::system_clock::duration>(std::chrono::duration<double>(seconds)));
}

// The given names that are there, joined by one blank.
std::string joinedName(const std::optional<std::string>& first, const std::optional<std::string>& last)
{
    std::string name = first.value_or("");
    if (last) {
        if (first)
            name += ' ';
        name += *last;
    }
    return name;
}

// The file types of videos.
bool isVideoType(std::string_view type)
{
    static const std::set<std::string, std::less<>> videos{"com.apple.quicktime-movie", "public.mpeg-4",
                                                           "public.movie", "public.video", "public.avi"};
    return videos.contains(type);
}

std::optional<std::string_view> extensionOfType(std::string_view type)
{
    static const std::map<std::string, std::string, std::less<>> extensions{
        {"public.heic", "heic"},    {"public.heif", "heif"},     {"public.jpeg", "jpg"},
        {"public.png", "png"},      {"public.tiff", "tiff"},     {"com.apple.quicktime-movie", "mov"},
        {"public.mpeg-4", "mp4"},   {"com.adobe.raw-image", "dng"}, {"public.webp", "webp"},
    };
    const auto found = extensions.find(type);
    return found != extensions.end() ? std::optional<std::string_view>(found->second) : std::nullopt;
}

bool isWellFormedUTF8(std::string_view text)
{
    std::string repaired;
    UTF8::appendRepaired(text, repaired);
    return repaired == text;
}

// Closes a descriptor when it goes, unless it was closed already.
struct Descriptor {
    int number = -1;
    ~Descriptor()
    {
        if (number >= 0)
            ::close(number);
    }
};

}  // namespace

bool ICloudLinks::isUsableFilename(std::string_view name, std::size_t shortestExtension)
{
    if (name.empty() || name.front() == '.' || !isSafeComponent(name) || !isWellFormedUTF8(name) ||
        UnicodeText::characterCount(name) > longestFilename)
        return false;
    const std::size_t dot = name.rfind('.');
    return dot != std::string_view::npos && UnicodeText::characterCount(name.substr(dot + 1)) >= shortestExtension;
}

TransferSettings ICloudLinks::defaultSettings()
{
    TransferSettings settings;
    settings.answerBytes = std::size_t{64} << 20;
    return settings;
}

ICloudLinks::ICloudLinks(WebTransport transport, TransferSettings settings, ICloudHosts hosts)
    : transport(std::move(transport)), settings_(std::move(settings)), hosts_(std::move(hosts))
{
    if (!this->transport)
        this->transport = [settings = settings_](const WebRequest& request) {
            WebAnswer answer = exchange(request, settings);
            if (answer.status == 0)
                throw EngineError(localized("iCloud did not answer."));
            return answer;
        };
}

ICloudAlbum ICloudLinks::album(const ICloudLink& link) const
{
    switch (link.kind()) {
    case ICloudLink::Kind::sharedAlbum: return streamAlbum(link.text());
    case ICloudLink::Kind::photos: return photosAlbum(link.text());
    }
    return {};
}

WebAnswer ICloudLinks::send(const std::string& url, const std::string& contentType, const JSON& body) const
{
    WebRequest request;
    request.method = "POST";
    request.url = url;
    request.headers.emplace_back("Content-Type", contentType);
    request.body = body.pythonCanonicalText();
    request.timeout = requestTimeout;
    return transport(request);
}

void ICloudLinks::download(const Url& url, const std::filesystem::path& destination, std::int64_t limit,
                           const CancelFlag& cancel) const
{
    const std::filesystem::path partial = destination.parent_path() / ".partial";
    WebRequest request;
    request.url = url.text();
    request.timeout = linkFileTimeout;
    // A download's time grows with its size: it has no deadline, only the silence time-out.
    request.deadline = std::nullopt;
    TransferSettings settings = settings_;
    settings.cancelFlag = cancel;

    // A file of its own, never one planted there before.
    static_cast<void>(::unlink(partial.c_str()));
    Descriptor written{::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600)};
    if (written.number < 0)
        throw fileSystemError("cannot create the download", partial, errno);
    const auto removePartial = [&] {
        std::error_code ignored;  // the failure that ends the download is the one reported
        std::filesystem::remove(partial, ignored);
    };
    try {
        WebTransfer transfer(request, settings);
        std::int64_t received = 0;
        bool tooLarge = false;
        // Only an answer of success is written, and no more of it than the limit.
        const auto result = transfer.perform([&](std::string_view piece) {
            if (transfer.status() != 200)
                return false;
            received += static_cast<std::int64_t>(piece.size());
            if (received > limit) {
                tooLarge = true;
                return false;
            }
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
            if (const int error = writeAll(written.number, bytes); error != 0)
                throw fileSystemError("cannot write the download", partial, error);
            return true;
        });
        if (result.status != 200 || result.cut || tooLarge)
            throw EngineError(localized("The file could not be downloaded."));
        if (::close(std::exchange(written.number, -1)) != 0)
            throw fileSystemError("cannot write the download", partial, errno);
        std::filesystem::rename(partial, destination);
    } catch (...) {
        removePartial();
        throw;
    }
}

// --- iCloud Photos links ---

JSON ICloudLinks::postCloudKit(const std::string& url, const JSON& body) const
{
    const WebAnswer answer = send(url, "text/plain", body);
    JSON reply = JSON::object();
    try {
        reply = JSON::parse(answer.body);
    } catch (const JSONParseError&) {
        // A body that is no JSON reads as an empty object.
    }
    if (answer.status >= 200 && answer.status <= 299)
        return reply;
    const std::string code = stringMember(reply, "serverErrorCode").value_or("");
    const std::string reason = UTF8::asciiLowercased(stringMember(reply, "reason").value_or(""));
    if (answer.status == 404 || code == "NOT_FOUND" || (code == "BAD_REQUEST" && reason.find("short") != std::string::npos))
        throw linkGone();
    throw EngineError(localized("iCloud did not answer this link (error %lld). Open the link in your browser, choose "
                                "Download All, and drop the downloaded file here.",
                                {std::to_string(answer.status)}));
}

ICloudAlbum ICloudLinks::photosAlbum(const std::string& id) const
{
    const std::string resolveAddress =
        "https://" + hosts_.resolveHost + "/database/1/com.apple.photos.cloud/production/public/records/resolve" + cloudKitQuery;
    if (!Url::parse(resolveAddress))
        throw photosNotReturned();
    const JSON resolved =
        postCloudKit(resolveAddress, JSON::object({{"shortGUIDs", JSON::array({JSON::object({{"value", id}})})}}));

    const JSON share = memberAt(resolved, {"results"})[0].value_or(JSON());
    const JSON* zone = share.find("zoneID");
    const auto token = stringAt(share, {"anonymousPublicAccess", "token"});
    const auto partition = stringAt(share, {"anonymousPublicAccess", "databasePartition"});
    if (zone == nullptr || !token || !partition) {
        if (!stringMember(share, "serverErrorCode").value_or("").empty())
            throw linkGone();
        throw photosNotReturned();
    }
    // The access token goes only to an https origin in the service's domain.
    const auto origin = webAddressParts(*partition);
    if (!origin || UTF8::asciiLowercased(origin->scheme) != "https" || origin->hasUser ||
        !ICloudHosts::liesIn(origin->host, hosts_.partitionDomain) || (origin->path != "/" && !origin->path.empty()) ||
        origin->query || origin->fragment)
        throw photosNotReturned();
    std::string base = *partition;
    if (base.ends_with('/'))
        base.pop_back();
    const std::string queryAddress = base + "/database/1/com.apple.photos.cloud/production/shared/records/query" +
                                     cloudKitQuery + "&sharing_url_key=" + id +
                                     "&publicAccessAuthToken=" + percentEncoded(*token, "-_.");
    const auto queryURL = Url::parse(queryAddress);
    if (!queryURL || queryURL->host() != origin->host)
        throw photosNotReturned();

    const std::string owner =
        joinedName(stringAt(share, {"share", "owner", "userIdentity", "nameComponents", "givenName"}),
                   stringAt(share, {"share", "owner", "userIdentity", "nameComponents", "familyName"}));
    ICloudAlbum album;
    album.title = stringAt(share, {"share", "fields", "cloudkit.title", "value"}).value_or("");
    if (!owner.empty())
        album.owner = owner;
    album.originals = true;
    if (const auto seconds = secondsFromMilliseconds(memberAt(share, {"rootRecord", "pluginFields", "expiryDate", "value"})))
        album.expires = timePoint(*seconds);

    // Pages of records, until one has no marker or no records, or enough are gathered.
    JSON::Array records;
    JSON query = JSON::object({{"zoneID", *zone},
                               {"query", JSON::object({{"recordType", "CPLAssetAndMasterByAssetDate"}})},
                               {"resultsLimit", resultsLimit}});
    for (std::size_t page = 0; page < largestPageCount; ++page) {
        const JSON reply = postCloudKit(queryAddress, query);
        if (!reply.asObject())
            break;
        const auto found = arrayMember(reply, "records");
        records.insert(records.end(), found.begin(), found.end());
        const JSON* marker = reply.find("continuationMarker");
        if (found.empty() || marker == nullptr || records.size() >= largestRecordCount)
            break;
        query.set("continuationMarker", *marker);
    }

    // An asset's date stands for its master's; the last asset of a master wins.
    std::map<std::string, std::string> assetDates;
    for (const JSON& record : records) {
        if (stringMember(record, "recordType") != "CPLAsset")
            continue;
        const auto master = stringAt(record, {"fields", "masterRef", "value", "recordName"});
        const auto seconds = secondsFromMilliseconds(memberAt(record, {"fields", "assetDate", "value"}));
        if (!master || !seconds)
            continue;
        if (auto date = utcDateText(*seconds))
            assetDates[*master] = std::move(*date);
    }
    std::set<std::string> seen;
    for (const JSON& record : records)
        if (auto item = masterItem(record, seen, assetDates, owner))
            album.items.push_back(std::move(*item));
    return album;
}

std::optional<ICloudItem> ICloudLinks::masterItem(const JSON& record, std::set<std::string>& seen,
                                                  const std::map<std::string, std::string>& assetDates,
                                                  const std::string& owner)
{
    const auto name = stringMember(record, "recordName");
    if (stringMember(record, "recordType") != "CPLMaster" || !name)
        return std::nullopt;
    // Only the first master of a name counts, whether or not it gives an item.
    if (!seen.insert(*name).second)
        return std::nullopt;
    const JSON original = memberAt(record, {"fields", "resOriginalRes", "value"});
    const auto address = stringMember(original, "downloadURL");
    if (!address)
        return std::nullopt;

    const std::string type = stringAt(record, {"fields", "resOriginalFileType", "value"})
                                 .value_or(stringAt(record, {"fields", "itemType", "value"}).value_or(""));
    std::optional<std::string> decoded;
    if (const auto encoded = stringAt(record, {"fields", "filenameEnc", "value"}))
        if (const auto bytes = Base64::decoded(*encoded)) {
            std::string text(bytes->begin(), bytes->end());
            if (isWellFormedUTF8(text))
                decoded = std::move(text);
        }

    const std::string filename = masterFilename(decoded, type, *name);
    // The address names the file: "${f}" stands for its name.
    std::string filled = *address;
    const std::string encodedName = percentEncoded(filename, "-._~!$&'()*+,;=:@");
    for (std::size_t at = filled.find("${f}"); at != std::string::npos; at = filled.find("${f}", at + encodedName.size()))
        filled.replace(at, 4, encodedName);
    auto url = Url::parse(filled);
    if (!url)
        return std::nullopt;

    ICloudItem item{*name, std::move(*url), isVideoType(type), filename, std::nullopt, std::nullopt, 0};
    if (const auto seconds = secondsFromMilliseconds(memberAt(record, {"fields", "originalCreationDate", "value"})))
        item.date = utcDateText(*seconds);
    if (const auto asset = assetDates.find(*name); asset != assetDates.end())
        item.date = asset->second;
    if (!owner.empty())
        item.contributor = owner;
    item.bytes = memberAt(original, {"size"}).asInt().value_or(0);
    return item;
}

std::string ICloudLinks::masterFilename(const std::optional<std::string>& decoded, std::string_view type,
                                        std::string_view recordName)
{
    std::string_view last;
    if (decoded) {
        std::string_view rest = *decoded;
        while (!rest.empty()) {
            const std::size_t slash = std::min(rest.find('/'), rest.size());
            if (slash > 0)
                last = rest.substr(0, slash);
            rest.remove_prefix(std::min(rest.size(), slash + 1));
        }
    }
    // The name as it is stored and shown, line breaks and other control characters as spaces.
    if (const std::string name = storedName(last); isUsableFilename(name, 3))
        return name;

    std::string stem;
    for (const std::string& run : UnicodeText::alphanumericRuns(recordName))
        stem += run;
    stem = std::string(UnicodeText::leadingCharacters(stem, longestBuiltStem));
    if (stem.empty())
        stem = "photo";
    const auto extension = extensionOfType(type);
    return stem + "." + std::string(extension ? *extension : isVideoType(type) ? "mov" : "jpg");
}

std::optional<std::string> ICloudLinks::utcDateText(double seconds)
{
    const auto time = timePoint(std::floor(seconds));
    if (!time)
        return std::nullopt;
    // The engine's timestamp without its fraction and zone.
    return isoTimestamp(*time).substr(0, 19);
}

}  // namespace rirazovar
