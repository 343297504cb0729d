#pragma once
// The engine's client of the drops service, the JSON web API that keeps friends' encrypted uploads
// until the owner collects them: it opens a drop (an upload link) for a public key, lists the files
// waiting in a drop, deletes a collected file and closes a drop.
#include <cstdint>
#include <exception>
#include <span>
#include <string>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/url.h"
#include "engine/core/web_transfer.h"

namespace rirazovar {

// Every call blocks its caller until the answer is in (the application runs it off the GUI thread),
// throws Failure for an answer outside 200–299 and passes the transport's own error (TransportError of
// the default transport) on unchanged. The value keeps nothing between calls; copies may be used on
// several threads at once. The owner token goes only into the "Authorization" header of the requests
// to the service, and nowhere else.
class DropsAPI {
public:
    // A refusal of the service, or of the client or the drop fetcher themselves (status 0).
    class Failure : public std::exception {
    public:
        Failure(std::int64_t status, std::string code, std::string message)
            : status(status), code(std::move(code)), message(std::move(message))
        {
        }

        std::int64_t status;  // the answer's HTTP status; 0 when no answer refused it
        // The service's "error" text, "http_<status>" for a refusal without one, or the client's own:
        // "no_answer", "invalid"; the fetcher's: "bad_id", "download".
        std::string code;
        std::string message;  // a sentence for the user: the service's, or the client's own, localised

        [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }

        friend bool operator==(const Failure& a, const Failure& b)
        {
            return a.status == b.status && a.code == b.code && a.message == b.message;
        }
    };

    // A new drop.
    struct Created {
        std::string dropID;      // base64url text of 16 bytes
        std::string ownerToken;  // authorises listing, deleting and closing; a secret kept with the link
        std::string expiresAt;   // as the service states it; "" when not given
        JSON limits;             // the service's "limits", uninterpreted; an empty object when missing

        friend bool operator==(const Created&, const Created&) = default;
    };

    // One file waiting in a drop.
    struct File {
        std::string id;          // base64url text of 16 bytes, as listed
        std::string kind;        // "photo" or "video" as the service says; "photo" when missing
        std::int64_t bytes = 0;  // the stored (encrypted) size; 0 when missing
        std::string uploadedAt;  // as the service states it; "" when missing
        Url url;                 // where the encrypted file can be downloaded

        friend bool operator==(const File&, const File&) = default;
    };

    struct Listing {
        bool open = false;  // whether the drop still takes uploads
        std::string expiresAt;
        std::int64_t photos = 0;  // received so far
        std::int64_t videos = 0;
        std::vector<File> files;  // in the service's order

        friend bool operator==(const Listing&, const Listing&) = default;
    };

    // Every request goes to `base` with its path appended. Without a transport, the engine's default
    // (libcurl, https only) with these settings; the drop fetcher's default transfers take the same.
    explicit DropsAPI(Url base, WebTransport transport = {}, TransferSettings settings = {});

    [[nodiscard]] const Url& base() const { return base_; }
    [[nodiscard]] const TransferSettings& settings() const { return settings_; }

    // Opens a drop for `days` days for the link's public key (its uncompressed point, 65 bytes).
    [[nodiscard]] Created create(const std::string& projectID, const std::string& installID,
                                 std::span<const std::uint8_t> publicKey, std::int64_t days) const;
    [[nodiscard]] Listing files(const std::string& dropID, const std::string& token) const;
    // Both succeed on any 2xx answer, whatever its body.
    void deleteFile(const std::string& dropID, const std::string& fileID, const std::string& token) const;
    void close(const std::string& dropID, const std::string& token) const;

private:
    [[nodiscard]] JSON request(const std::string& method, const std::string& path, const std::optional<JSON>& body,
                               const std::optional<std::string>& token) const;

    Url base_;
    WebTransport transport_;
    TransferSettings settings_;
};

}  // namespace rirazovar
