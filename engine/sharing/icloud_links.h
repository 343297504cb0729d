#pragma once
// Looks an iCloud link up into the album of downloadable items it holds, and downloads those items. A
// shared album is read from the shared-streams web service (its stream, then the download addresses of
// the chosen files in batches); an iCloud Photos link from the CloudKit web service (resolved into an
// anonymous access to the share, whose records are then queried page by page). Nothing is signed in,
// cached or kept between look-ups.
//
// Every call blocks its caller until it is done (the application runs it off the GUI thread) and sends
// its requests one after another. Failures the flows detect throw EngineError with a sentence for the
// user; the transport's own failures (TransportError of the default one) pass through unchanged. A
// service reply that lacks a member never fails a look-up by itself: the item or field concerned is left
// out. Copies share the transport and may be used on several threads at once.
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>

#include "engine/core/json.h"
#include "engine/core/url.h"
#include "engine/core/web_transfer.h"
#include "engine/sharing/icloud_link.h"

namespace rirazovar {

class ICloudLinks {
public:
    // The settings of the default transport and of downloads: answers of up to 64 MiB, the stream of an
    // album of several thousand photos.
    [[nodiscard]] static TransferSettings defaultSettings();

    // Without a transport, the engine's default (libcurl, https only) with the settings, which throws
    // EngineError "iCloud did not answer." when no HTTP answer came. Downloads always go through libcurl
    // with the settings.
    explicit ICloudLinks(WebTransport transport = {}, TransferSettings settings = defaultSettings(),
                         ICloudHosts hosts = {});

    // Every request of a look-up goes through it; replaceable.
    WebTransport transport;

    [[nodiscard]] const TransferSettings& settings() const { return settings_; }
    [[nodiscard]] const ICloudHosts& hosts() const { return hosts_; }

    // What the link holds.
    [[nodiscard]] ICloudAlbum album(const ICloudLink& link) const;

    // Downloads an item's file to `destination` (its folder must exist): into the hidden file ".partial"
    // beside it, renamed into place once whole. An answer other than 200, an address that is not https,
    // more than `limit` bytes (whatever the item announced) or the cancel flag end the download, leave
    // nothing behind and throw (EngineError, TransportError, or the file system's error).
    void download(const Url& url, const std::filesystem::path& destination, std::int64_t limit,
                  const CancelFlag& cancel = {}) const;

    // --- The steps of the look-ups, for their tests ---

    // A shared album's stream.
    [[nodiscard]] ICloudAlbum streamAlbum(const std::string& token) const;
    // The host of the token's partition.
    [[nodiscard]] std::string partitionHost(std::string_view token) const;
    // One request to the shared-streams service, following its partition redirects (status 330) to
    // hosts in the web domain, at most twice: the parsed reply (an empty object for a body that is no
    // JSON) and the host that answered.
    [[nodiscard]] std::pair<JSON, std::string> postStream(const std::string& host, const std::string& token,
                                                          const std::string& endpoint, const JSON& body) const;

    // A photo of the stream with the one stored file chosen for it: a photo's largest, a video's largest
    // that is not a poster frame.
    struct Wanted {
        JSON photo;  // as received
        std::string checksum;
        std::int64_t bytes = 0;
    };
    [[nodiscard]] static std::optional<Wanted> wanted(const JSON& photo);
    // The item of a wanted photo whose file has an address in `urls` (by checksum).
    [[nodiscard]] static std::optional<ICloudItem> streamItem(const Wanted& wanted, const std::map<std::string, Url>& urls);

    // An iCloud Photos link's share.
    [[nodiscard]] ICloudAlbum photosAlbum(const std::string& id) const;
    // One request to the CloudKit service: the parsed reply of a 2xx answer (an empty object for a body
    // that is no JSON).
    [[nodiscard]] JSON postCloudKit(const std::string& url, const JSON& body) const;
    // The item of one record: only the first master record of a name gives one. `seen` collects the
    // master names met; `assetDates` maps a master name to its asset's date.
    [[nodiscard]] static std::optional<ICloudItem> masterItem(const JSON& record, std::set<std::string>& seen,
                                                              const std::map<std::string, std::string>& assetDates,
                                                              const std::string& owner);
    // The name a master's file is saved under: the service's name when it is usable, else one built from
    // the record name and the file type.
    [[nodiscard]] static std::string masterFilename(const std::optional<std::string>& decoded, std::string_view type,
                                                    std::string_view recordName);
    // A file name from the service that can be saved as it is: one safe component that is not hidden, of
    // at most 120 characters, with an extension of at least `shortestExtension` characters.
    [[nodiscard]] static bool isUsableFilename(std::string_view name, std::size_t shortestExtension);
    // "yyyy-MM-ddTHH:mm:ss" in UTC for seconds since 1970; none for a time the clock cannot hold.
    [[nodiscard]] static std::optional<std::string> utcDateText(double seconds);

    // At most this many records are gathered (the last page may pass it) and this many pages asked for.
    static constexpr std::size_t largestRecordCount = 5000;
    static constexpr std::size_t largestPageCount = 50;
    // Shared albums' download addresses are asked for this many photos at a time.
    static constexpr std::size_t locationBatch = 25;

private:
    [[nodiscard]] WebAnswer send(const std::string& url, const std::string& contentType, const JSON& body) const;

    TransferSettings settings_;
    ICloudHosts hosts_;
};

}  // namespace rirazovar
