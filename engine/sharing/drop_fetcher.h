#pragma once
// Collects what friends uploaded through one upload link: lists the drop's files, judges each on its
// first 64 KiB (does its header open for the link's key, is its size allowed, does the listed length
// agree), downloads it only then, and decrypts it into a folder of the caller's, under a name of its
// own making. It never deletes anything on the service.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/url.h"
#include "engine/core/web_transfer.h"
#include "engine/sharing/drop_format.h"
#include "engine/sharing/drops_api.h"
#include "engine/sharing/link_key.h"

namespace rirazovar {

class DropFetcher {
public:
    // The whole content at an address in a local file; the fetcher owns the file and deletes it.
    using Download = std::function<std::filesystem::path(const Url& url)>;
    // At most the first `count` bytes of the content at an address (fewer when it is shorter).
    using Head = std::function<std::vector<std::uint8_t>(const Url& url, std::int64_t count)>;

    // One file that arrived.
    struct Fetched {
        std::string fileID;          // as listed
        std::filesystem::path file;  // the decrypted file: into/<file id>/<safe name>
        DropFormat::Header header;   // as opened from the file's first 64 KiB

        // The header's modification time as "yyyy-MM-dd'T'HH:mm:ss" in UTC, whole seconds; absent when
        // it is unknown (less than 1).
        [[nodiscard]] std::optional<std::string> date() const;
    };

    struct Result {
        DropsAPI::Listing listing;       // the list call's answer as received
        std::vector<Fetched> fetched;    // in listing order
        std::vector<std::string> failed;  // ids of files tried and not taken, in listing order
    };

    // Without a download, the default download; without a head, the default ranged head, or the head
    // through the given download when only that is given. The defaults take the api's settings.
    explicit DropFetcher(DropsAPI api, Download download = {}, Head head = {});

    DropsAPI api;  // only its list call is used
    Download download;
    Head head;

    // Fetches every listed file that `skip` does not name into `into` (made when missing; other content
    // is left alone, and a file fetched again is replaced). Blocks its caller; the transfers run one
    // after another. Throws only for a drop id that is no id (DropsAPI::Failure "bad_id", before any
    // request) and for a failed list call (its error, unchanged); a file that cannot be taken ends in
    // `failed`, with nothing of it left in `into` but, perhaps, its empty folder.
    [[nodiscard]] Result fetch(const std::string& dropID, const std::string& token, const LinkKey& privateKey,
                               const std::filesystem::path& into, const std::set<std::string>& skip) const;

    // https with a host; or plain http ("http" exactly) to this computer, "127.0.0.1" or "localhost".
    [[nodiscard]] static bool isAllowedFileURL(const Url& url);
    // A file name from the sender's name of the file: its last path piece, trimmed, without line
    // breaks, NUL and ":", without leading dots, at most 120 bytes, and with an extension of its kind
    // (".jpg" or ".mov" when it has none allowed). Never empty, never hidden.
    [[nodiscard]] static std::string safeFileName(std::string_view name, std::string_view kind);

    // The largest plain sizes a header may declare.
    static constexpr std::int64_t largestPhoto = 52428800;
    static constexpr std::int64_t largestVideo = 2147483648;
    // How much of a file its judgement reads.
    static constexpr std::int64_t headBytes = 65536;

    // The default transfers, over the engine's transport with a client's settings. A download goes into
    // the user's private temporary folder as a file of mode 0600; an answer other than 200 throws
    // DropsAPI::Failure "download". The ranged head asks for the first bytes with "Range" and stops
    // reading once it holds them, also when the server sends the whole file with 200; an answer other
    // than 200 or 206 throws the same failure. Plain http is spoken only to an address isAllowedFileURL
    // takes.
    [[nodiscard]] static Download defaultDownload(TransferSettings settings);
    [[nodiscard]] static Head defaultHead(TransferSettings settings);
    // The first bytes of the downloaded file, which is then deleted.
    [[nodiscard]] static Head headThroughDownload(Download download);
};

}  // namespace rirazovar
