#pragma once
// The iCloud services on a loopback server, under test names in the domain "icloud.test" that the
// server's certificate names and the clients' transfers connect to it: the shared-streams partitions
// ("p07-sharedstreams.icloud.test"), the CloudKit resolve host ("ckdatabasews.icloud.test") and a
// database partition ("p42-ckdatabasews.icloud.test"), and the file host ("cvws.icloud.test"). A test
// scripts what each endpoint answers ("webstream", "webasseturls", "records/resolve", "records/query")
// and which files are served, or publishes a whole album in one call.
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/web_transfer.h"
#include "engine/sharing/icloud_link.h"
#include "tests/support/loopback_server.h"

namespace rirazovar::testing {

class ICloudServices {
public:
    using Answer = LoopbackServer::Answer;
    using Request = LoopbackServer::Request;

    static constexpr const char* domain = "icloud.test";
    static constexpr const char* fileHost = "cvws.icloud.test";
    static constexpr const char* databasePartition = "https://p42-ckdatabasews.icloud.test:443";
    static constexpr const char* resolvePath = "/database/1/com.apple.photos.cloud/production/public/records/resolve";
    static constexpr const char* queryPath = "/database/1/com.apple.photos.cloud/production/shared/records/query";

    ICloudServices();

    LoopbackServer server;

    // The hosts of the test names; their defaults' forms.
    [[nodiscard]] static ICloudHosts hosts();
    // Trusting the server, and every connection going to it.
    [[nodiscard]] TransferSettings settings() const;
    // "p07-sharedstreams.icloud.test".
    [[nodiscard]] static std::string partitionHost(int partition);
    // The host a request was sent to, without a port.
    [[nodiscard]] static std::string hostOf(const Request& request);

    // --- Shared streams ---

    // The answers of one endpoint of a token's stream, per request (its host is hostOf(request)).
    void onStream(const std::string& token, const std::string& endpoint, LoopbackServer::Handler handler);
    // Status 330 naming another partition host, in the header or (inBody) in the body.
    [[nodiscard]] static Answer redirect(const std::string& host, bool inBody = false);
    // The requests to one endpoint of a token's stream.
    [[nodiscard]] std::vector<Request> streamRequests(const std::string& token, const std::string& endpoint) const;

    // One photo or video of a published shared album: one derivative of checksum "sum-<guid>", whose file
    // is served at https://cvws.icloud.test/files/<guid>/<name>.
    struct SharedPhoto {
        std::string guid;
        std::string name = "photo.jpg";
        std::string content = {};
        bool video = false;
        std::optional<std::int64_t> announced = std::nullopt;  // the derivative's "fileSize"; the content's size when none
        std::optional<std::string> dateCreated = std::nullopt;
        std::optional<std::string> contributor = std::nullopt;
        int status = 200;  // of the file's answer
    };
    // The stream's object of the photo.
    [[nodiscard]] static JSON streamPhoto(const SharedPhoto& photo);
    // The album on the token's partition host: the stream (title, owner "Ann Lee"), the locations of
    // every requested photo's derivatives, and the files.
    void publishSharedAlbum(const std::string& token, const std::string& title, const std::vector<SharedPhoto>& photos);

    // --- iCloud Photos links ---

    // The resolve answer.
    void onResolve(Answer answer);
    // The answers of the query's pages in turn; a request beyond them gets 404.
    void onQuery(std::vector<Answer> pages);
    // The resolve reply of a share: its first result with the zone, the anonymous access at the
    // partition, and the members given (title, owner's names, expiry in milliseconds) when not empty.
    [[nodiscard]] static JSON resolved(const std::string& partition, const std::string& token, const std::string& title,
                                       const std::string& givenName, const std::string& familyName,
                                       const std::optional<JSON>& expiry);
    // A master record.
    struct Master {
        std::string name;
        std::optional<std::string> downloadURL = std::nullopt;  // with "${f}" where the file name goes
        std::optional<std::int64_t> size = std::nullopt;
        std::optional<std::string> type = "public.jpeg";
        std::optional<std::string> filenameEnc = std::nullopt;  // Base64 of the name
        std::optional<double> created = std::nullopt;  // milliseconds since 1970
    };
    [[nodiscard]] static JSON masterRecord(const Master& master);
    // An asset record naming its master and its date (milliseconds since 1970).
    [[nodiscard]] static JSON assetRecord(const std::string& name, const std::string& master, double date);
    // A page of records, with a continuation marker when given.
    [[nodiscard]] static Answer page(const std::vector<JSON>& records, const std::optional<JSON>& marker = {});

    // --- Files ---

    // Serves the answer at the path of the file host; returns the file's address.
    std::string serveFile(const std::string& path, Answer answer);

private:
    std::shared_ptr<std::atomic<std::size_t>> queryCount_ = std::make_shared<std::atomic<std::size_t>>(0);
};

}  // namespace rirazovar::testing
