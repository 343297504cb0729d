#pragma once
// Public iCloud links a friend may send instead of an upload link: the address of a shared album whose
// Public Website is on, or an iCloud Photos link. Recognising one in pasted or dropped text is pure text
// work (no network, no failure); the album a link holds is looked up by ICloudLinks.
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/url.h"

namespace rirazovar {

// Where the iCloud services live: the web domain of the links, the host of each shared-streams
// partition, the host that resolves an iCloud Photos link and the domain its database partitions lie
// in. The defaults are the service's current names; tests point them at names of their own.
struct ICloudHosts {
    std::string webDomain = "icloud.com";
    // A partition's host: these two around the partition number written with at least two digits
    // ("p" 7 "-sharedstreams.icloud.com" is "p07-sharedstreams.icloud.com").
    std::string sharedStreamsBefore = "p";
    std::string sharedStreamsAfter = "-sharedstreams.icloud.com";
    std::string resolveHost = "ckdatabasews.icloud.com";
    // The access token of an iCloud Photos link goes only to a database partition in this domain.
    std::string partitionDomain = "icloud.com";

    // The beginnings of the two kinds of link as people see them: "www.icloud.com/sharedalbum" and
    // "www.icloud.com/photos".
    [[nodiscard]] std::string sharedAlbumAddress() const;
    [[nodiscard]] std::string photosAddress() const;

    // True for the host itself or any host below it ("www.icloud.com" in "icloud.com"), in any case;
    // "noticloud.com" is not in it.
    [[nodiscard]] static bool liesIn(std::string_view host, std::string_view domain);

    friend bool operator==(const ICloudHosts&, const ICloudHosts&) = default;
};

class ICloudLink {
public:
    enum class Kind {
        sharedAlbum,  // the text is the token that names the album's stream
        photos,       // the text is the link's short id
    };

    [[nodiscard]] static ICloudLink sharedAlbum(std::string token) { return {Kind::sharedAlbum, std::move(token)}; }
    [[nodiscard]] static ICloudLink photos(std::string id) { return {Kind::photos, std::move(id)}; }

    [[nodiscard]] Kind kind() const { return kind_; }
    // 10 to 64 of A–Z, a–z, 0–9, "_" and "-", in the case given.
    [[nodiscard]] const std::string& text() const { return text_; }

    // The first link in free text: the text is cut at white space, line breaks, "<", ">" and '"' (an
    // address in running prose or in an anchor's quotes stands alone then), and the first piece that
    // parse() takes decides.
    [[nodiscard]] static std::optional<ICloudLink> find(std::string_view text, const ICloudHosts& hosts = {});
    // The link one piece of text denotes: trimmed of white space and ".,;)" around it, "https://" put in
    // front when it has no "://", on a host in the web domain; "/sharedalbum…" with the token as the
    // fragment's first ";" piece, or "/photos…" with the id as the third path component or else the
    // fragment.
    [[nodiscard]] static std::optional<ICloudLink> parse(std::string_view text, const ICloudHosts& hosts = {});
    // The rule for tokens and ids.
    [[nodiscard]] static bool isToken(std::string_view text);

    friend bool operator==(const ICloudLink&, const ICloudLink&) = default;

private:
    ICloudLink(Kind kind, std::string text) : kind_(kind), text_(std::move(text)) {}

    Kind kind_;
    std::string text_;
};

// One photo or video of a looked-up album.
struct ICloudItem {
    std::string id;        // a shared album's photo GUID; an iCloud Photos master record's name
    Url url;               // where the file is downloaded from, as the service hands it out
    bool isVideo = false;
    std::string filename;  // one safe file name component, not hidden, with an extension; no control characters
    std::optional<std::string> date;         // "yyyy-MM-ddTHH:mm:ss", no zone; absent when unknown
    std::optional<std::string> contributor;  // who added it
    std::int64_t bytes = 0;                  // as announced; 0 when not given (and perhaps wrong)

    friend bool operator==(const ICloudItem&, const ICloudItem&) = default;
};

// What a link holds.
struct ICloudAlbum {
    std::string title;                 // empty when the service gives none
    std::optional<std::string> owner;  // the sharer's name; absent when empty
    std::vector<ICloudItem> items;     // in the service's order
    // The files are the originals as shot (iCloud Photos links); a shared album's are the service's
    // reduced copies.
    bool originals = false;
    // When the link stops working, when the service says (iCloud Photos links only).
    std::optional<std::chrono::system_clock::time_point> expires;

    friend bool operator==(const ICloudAlbum&, const ICloudAlbum&) = default;
};

}  // namespace rirazovar
