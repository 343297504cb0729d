#pragma once
// The engine's client of the maker's shop service: price quotes, print checkouts and their status, the
// current terms of sale, the print file's upload and the credit of a gift code. The service speaks JSON
// over HTTPS, and nothing else is spoken: a base address that is not plain https leaves the client
// offline, and requests and redirects are limited to https with the peer and its host name verified.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json.h"
#include "engine/core/url.h"
#include "engine/core/web_transfer.h"
#include "engine/print/terms_of_sale.h"

namespace rirazovar {

// Every call blocks its caller until the answer is in (the application runs it off the GUI thread) and
// uses a connection of its own, so several calls may run at once on one client. The client keeps
// nothing between calls, adds no credentials and never retries.
class CheckoutClient {
public:
    // A refusal, by the service (with its HTTP status) or by the client itself (status 0).
    class APIError : public std::exception {
    public:
        APIError(std::int64_t status, std::string code, std::string message);

        std::int64_t status;  // 0 where no answer refused it
        // The service's "error" text, or the client's own: "offline" (no service), "http_<status>" (a
        // refusal without an "error" text), "unreadable" (an answer of success that is no JSON, or
        // larger than any answer of the service), "invalid" (an unusable upload target), "upload" (the
        // storage refused the file).
        std::string code;
        // For the user, shown as it stands: a text of the service is passed on as it was sent, and
        // whatever shows it shows plain text, never rich text.
        std::string message;

        [[nodiscard]] const char* what() const noexcept override { return message.c_str(); }
    };

    // The transport failed (no connection, a time-out, a certificate refused): the engine's transport
    // error, with libcurl's code and text.
    using TransportError = rirazovar::TransportError;

    // How long a call may take in all, from the connection to the answer's last byte, and how large an
    // answer may be. A call that runs past its deadline fails as a time-out of the transport; an
    // answer beyond the size is unreadable. The defaults lie far above anything the service needs.
    struct Limits {
        std::chrono::milliseconds serviceDeadline = std::chrono::minutes(2);
        // The print file's upload: this much, and the time the file takes at the slowest rate below.
        std::chrono::milliseconds uploadDeadline = std::chrono::minutes(10);
        std::int64_t slowestUploadBytesPerSecond = 32 * 1024;
        std::size_t answerBytes = std::size_t{4} << 20;
    };

    // A name and a value of the address's query, percent-encoded when the address is made.
    using QueryItem = rirazovar::QueryItem;
    // The fraction of the print file sent so far; called on the uploading thread.
    using UploadProgress = std::function<void(double fraction)>;

    // What a print checkout sends, in the order the service's checkout names it.
    struct PrintCheckout {
        std::string project;                // project id; must not be empty
        std::optional<std::string> subject;  // subject fingerprint; must be present (it may be empty)
        std::string quote;                  // quote id
        JSON address;                       // the shipping address, sent as the caller formed it
        std::optional<std::string> email;
        std::optional<std::string> giftCode;
        std::string instructions;  // delivery instructions: trimmed, at most 200 characters sent
        std::string note;          // trimmed, at most 300 characters sent
        bool waiver = false;       // the withdrawal waiver
        std::vector<std::string> addOns;  // product ids of add-ons, in this order
        std::int64_t quantity = 1;
        bool approved = false;  // the artwork was approved
        AcceptedContract terms;
    };

    // The one host name the service's test mode writes into upload targets. It lies under ".invalid"
    // and never resolves; only a substitute storage server (setFakeStorage) makes such targets work.
    static constexpr std::string_view placeholderUploadHost = "storage.rirazovar.invalid";

    // `locale` is the language asked for with the terms of sale. A base that is absent or not plain
    // https counts as absent: every call then fails with "offline" before any network access.
    CheckoutClient(std::optional<Url> apiBase, std::string locale);

    [[nodiscard]] const std::optional<Url>& apiBase() const { return apiBase_; }
    [[nodiscard]] const std::string& locale() const { return locale_; }

    // Tests only: the https server that receives upload targets on the placeholder host, in place of
    // their scheme, host and port. Set before uploads begin, never while one runs.
    [[nodiscard]] const std::optional<Url>& fakeStorage() const { return fakeStorage_; }
    void setFakeStorage(std::optional<Url> storage) { fakeStorage_ = std::move(storage); }
    // Tests only: a PEM file of the certificates to trust in place of the system's trust store.
    void setCertificateAuthorities(std::optional<std::filesystem::path> file) { certificateAuthorities_ = std::move(file); }
    // Tests only: other limits than the defaults, set before calls begin.
    void setLimits(const Limits& limits) { limits_ = limits; }

    // A flag the caller sets from any thread to end the calls of this client: libcurl's transfer-info
    // callback looks at it about once a second and whenever data moves, and a flag already set ends a
    // call before it connects. Either way the call throws TransportError with CURLE_ABORTED_BY_CALLBACK.
    using CancelFlag = rirazovar::CancelFlag;
    [[nodiscard]] const CancelFlag& cancelFlag() const { return cancelFlag_; }
    void setCancelFlag(CancelFlag flag) { cancelFlag_ = std::move(flag); }

    // The request under every call: `path` appended to the base, the query items percent-encoded, the
    // body sent as its canonical text. Returns the answer of a 2xx status (an empty body is an empty
    // object; one that is no JSON, or is larger than the answer limit, throws APIError "unreadable");
    // throws APIError for any other status and TransportError when no answer came in time.
    JSON request(std::string_view method, std::string_view path, const std::vector<QueryItem>& query = {},
                 const std::optional<JSON>& body = std::nullopt,
                 const std::optional<std::string>& idempotency = std::nullopt) const;

    // The current terms of sale in this client's locale; throws their parser's EngineError.
    [[nodiscard]] CheckoutContract currentContract() const;
    // The service's whole status answer for a checkout.
    [[nodiscard]] JSON checkoutStatus(const std::string& checkout) const;
    // Only the checkout's status text; "open" when the answer holds none.
    [[nodiscard]] std::string poll(const std::string& checkout) const;
    // The service's quote answer, unread. The values are sent unchecked.
    [[nodiscard]] JSON quote(const std::string& size, const std::string& frame, const std::string& country,
                             const std::optional<std::string>& project, const std::optional<std::string>& subject,
                             std::int64_t quantity) const;
    // Places a checkout with a new idempotency key of its own, so a repeated call is a new attempt.
    // Throws EngineError, sending nothing, when the order lacks its subject fingerprint or project id.
    JSON printCheckout(const PrintCheckout& checkout) const;
    // Asks the service where the print file goes, then streams the file there from disk. The file's
    // status is read first: a missing file (or a folder) throws std::filesystem::filesystem_error before
    // anything is sent. An upload target that is not plain https, names no HTTP method or carries a
    // header that could split the request throws APIError "invalid".
    void uploadPrintPDF(const std::filesystem::path& file, const std::string& checkout, const std::string& profile,
                        const UploadProgress& progress = {}) const;
    // The credit of a gift code in cents; 0 when the answer holds no integer credit.
    [[nodiscard]] std::int64_t giftBalance(const std::string& code) const;

private:
    [[nodiscard]] TransferSettings transferSettings() const;

    std::optional<Url> apiBase_;
    std::string locale_;
    std::optional<Url> fakeStorage_;
    std::optional<std::filesystem::path> certificateAuthorities_;
    CancelFlag cancelFlag_;
    Limits limits_;
};

}  // namespace rirazovar
