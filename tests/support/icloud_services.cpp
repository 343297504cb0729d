#include "tests/support/icloud_services.h"

#include <cstdio>

#include "engine/core/url.h"

namespace rirazovar::testing {

namespace {

std::string streamPath(const std::string& token, const std::string& endpoint)
{
    return "/" + token + "/sharedstreams/" + endpoint;
}

}  // namespace

ICloudServices::ICloudServices() : server(LoopbackServer::Scheme::https, {std::string("*.") + domain, domain}) {}

ICloudHosts ICloudServices::hosts()
{
    ICloudHosts hosts;
    hosts.webDomain = domain;
    hosts.sharedStreamsBefore = "p";
    hosts.sharedStreamsAfter = std::string("-sharedstreams.") + domain;
    hosts.resolveHost = std::string("ckdatabasews.") + domain;
    hosts.partitionDomain = domain;
    return hosts;
}

TransferSettings ICloudServices::settings() const
{
    TransferSettings settings;
    settings.certificateAuthorities = server.certificateFile();
    settings.connectTo = {"::127.0.0.1:" + std::to_string(server.port())};
    settings.answerBytes = std::size_t{64} << 20;
    return settings;
}

std::string ICloudServices::partitionHost(int partition)
{
    char number[16];
    std::snprintf(number, sizeof number, "%02d", partition);
    return std::string("p") + number + "-sharedstreams." + domain;
}

std::string ICloudServices::hostOf(const Request& request)
{
    const std::string host = request.header("Host").value_or("");
    return host.substr(0, host.find(':'));
}

void ICloudServices::onStream(const std::string& token, const std::string& endpoint, LoopbackServer::Handler handler)
{
    server.route("POST", streamPath(token, endpoint), std::move(handler));
}

ICloudServices::Answer ICloudServices::redirect(const std::string& host, bool inBody)
{
    Answer answer;
    answer.status = 330;
    if (inBody)
        answer.body = JSON::object({{"X-Apple-MMe-Host", host}}).pythonCanonicalText();
    else
        answer.headers.emplace_back("X-Apple-MMe-Host", host);
    return answer;
}

std::vector<ICloudServices::Request> ICloudServices::streamRequests(const std::string& token, const std::string& endpoint) const
{
    return server.requests(streamPath(token, endpoint));
}

JSON ICloudServices::streamPhoto(const SharedPhoto& photo)
{
    const std::int64_t size = photo.announced.value_or(static_cast<std::int64_t>(photo.content.size()));
    JSON record = JSON::object({{"photoGuid", photo.guid},
                                {"mediaAssetType", photo.video ? "video" : "image"},
                                {"derivatives", JSON::object({{photo.video ? "720p" : "2048",
                                                               JSON::object({{"checksum", "sum-" + photo.guid},
                                                                             {"fileSize", std::to_string(size)}})}})}});
    if (photo.dateCreated)
        record.set("dateCreated", *photo.dateCreated);
    if (photo.contributor)
        record.set("contributorFullName", *photo.contributor);
    return record;
}

void ICloudServices::publishSharedAlbum(const std::string& token, const std::string& title,
                                        const std::vector<SharedPhoto>& photos)
{
    JSON::Array records;
    std::map<std::string, JSON> locations;
    for (const SharedPhoto& photo : photos) {
        records.push_back(streamPhoto(photo));
        const std::string path = "/files/" + photo.guid + "/" + photo.name;
        Answer file = Answer::file(std::span(reinterpret_cast<const std::uint8_t*>(photo.content.data()), photo.content.size()), false);
        file.status = photo.status;
        static_cast<void>(serveFile(path, file));
        locations.emplace(photo.guid, JSON::object({{"url_location", fileHost},
                                                     {"url_path", "/files/" + percentEncoded(photo.guid) + "/" +
                                                                      percentEncoded(photo.name)}}));
    }
    server.answer("POST", streamPath(token, "webstream"),
                  Answer::json(JSON::object({{"streamName", title},
                                             {"userFirstName", "Ann"},
                                             {"userLastName", "Lee"},
                                             {"photos", JSON(std::move(records))}})));
    onStream(token, "webasseturls", [locations](const Request& request) {
        JSON items = JSON::object();
        const JSON guids = request.json()["photoGuids"].value_or(JSON::array());
        for (const JSON& guid : guids.asArray().value_or({})) {
            const std::string text = guid.asString().value_or("");
            if (const auto found = locations.find(text); found != locations.end())
                items.set("sum-" + text, found->second);
        }
        return Answer::json(JSON::object({{"items", items}}));
    });
}

void ICloudServices::onResolve(Answer answer)
{
    server.answer("POST", resolvePath, std::move(answer));
}

void ICloudServices::onQuery(std::vector<Answer> pages)
{
    queryCount_ = std::make_shared<std::atomic<std::size_t>>(0);
    server.route("POST", queryPath, [pages = std::move(pages), count = queryCount_](const Request&) {
        const std::size_t at = (*count)++;
        if (at >= pages.size())
            return Answer{404, "", "text/plain", {}};
        return pages[at];
    });
}

JSON ICloudServices::resolved(const std::string& partition, const std::string& token, const std::string& title,
                              const std::string& givenName, const std::string& familyName, const std::optional<JSON>& expiry)
{
    JSON share = JSON::object(
        {{"zoneID", JSON::object({{"zoneName", "PrimarySync"}, {"ownerRecordName", "_owner"}})},
         {"anonymousPublicAccess", JSON::object({{"token", token}, {"databasePartition", partition}})}});
    JSON names = JSON::object();
    if (!givenName.empty())
        names.set("givenName", givenName);
    if (!familyName.empty())
        names.set("familyName", familyName);
    JSON inner = JSON::object({{"owner", JSON::object({{"userIdentity", JSON::object({{"nameComponents", names}})}})}});
    if (!title.empty())
        inner.set("fields", JSON::object({{"cloudkit.title", JSON::object({{"value", title}})}}));
    share.set("share", inner);
    if (expiry)
        share.set("rootRecord", JSON::object({{"pluginFields", JSON::object({{"expiryDate", JSON::object({{"value", *expiry}})}})}}));
    return JSON::object({{"results", JSON::array({share})}});
}

JSON ICloudServices::masterRecord(const Master& master)
{
    JSON original = JSON::object();
    if (master.downloadURL)
        original.set("downloadURL", *master.downloadURL);
    if (master.size)
        original.set("size", *master.size);
    JSON fields = JSON::object({{"resOriginalRes", JSON::object({{"value", original}})}});
    if (master.type)
        fields.set("resOriginalFileType", JSON::object({{"value", *master.type}}));
    if (master.filenameEnc)
        fields.set("filenameEnc", JSON::object({{"value", *master.filenameEnc}}));
    if (master.created)
        fields.set("originalCreationDate", JSON::object({{"value", JSON::fromDouble(*master.created)}}));
    return JSON::object({{"recordType", "CPLMaster"}, {"recordName", master.name}, {"fields", fields}});
}

JSON ICloudServices::assetRecord(const std::string& name, const std::string& master, double date)
{
    return JSON::object(
        {{"recordType", "CPLAsset"},
         {"recordName", name},
         {"fields", JSON::object({{"masterRef", JSON::object({{"value", JSON::object({{"recordName", master}})}})},
                                  {"assetDate", JSON::object({{"value", JSON::fromDouble(date)}})}})}});
}

ICloudServices::Answer ICloudServices::page(const std::vector<JSON>& records, const std::optional<JSON>& marker)
{
    JSON reply = JSON::object({{"records", JSON(JSON::Array(records.begin(), records.end()))}});
    if (marker)
        reply.set("continuationMarker", *marker);
    return Answer::json(reply);
}

std::string ICloudServices::serveFile(const std::string& path, Answer answer)
{
    server.answer("GET", path, std::move(answer));
    return std::string("https://") + fileHost + path;
}

}  // namespace rirazovar::testing
