#include "engine/print/checkout_client.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <system_error>

#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/text_trimming.h"
#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

// The service answers within this many seconds of silence; a print file may take longer to accept.
constexpr std::chrono::seconds serviceTimeout{30};
constexpr std::chrono::seconds uploadTimeout{600};

// ---- Texts ----------------------------------------------------------------------------------------

// An HTTP token: the characters a method or a header name may consist of.
bool isToken(std::string_view text)
{
    static constexpr std::string_view marks = "!#$%&'*+-.^_`|~";
    if (text.empty())
        return false;
    for (const char c : text) {
        const bool alphanumeric = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
        if (!alphanumeric && marks.find(c) == std::string_view::npos)
            return false;
    }
    return true;
}

// ---- The print file -------------------------------------------------------------------------------

// The print file, open for reading from the start, streamed to libcurl in pieces.
class PrintFile {
public:
    explicit PrintFile(const std::filesystem::path& path) : path_(path)
    {
        descriptor_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        if (descriptor_ < 0)
            throw failure(errno);
        struct stat status {};
        if (::fstat(descriptor_, &status) != 0) {
            const int error = errno;
            ::close(descriptor_);
            throw failure(error);
        }
        if (S_ISDIR(status.st_mode)) {
            ::close(descriptor_);
            throw failure(EISDIR);
        }
        if (S_ISREG(status.st_mode))
            size_ = status.st_size;
    }
    ~PrintFile() { ::close(descriptor_); }
    PrintFile(const PrintFile&) = delete;
    PrintFile& operator=(const PrintFile&) = delete;

    // Bytes, from the file system's status; absent for a file that has no size of its own (a pipe).
    [[nodiscard]] std::optional<std::int64_t> size() const { return size_; }

    // The next bytes, again after a call the system interrupted; 0 at the end. A failed read ends the
    // upload with the file system's error.
    std::size_t read(std::span<char> buffer)
    {
        for (;;) {
            const ssize_t n = ::read(descriptor_, buffer.data(), buffer.size());
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                throw failure(errno);
        }
    }

    // A redirect of the upload sends the file again from its start.
    bool rewind() { return ::lseek(descriptor_, 0, SEEK_SET) == 0; }

private:
    [[nodiscard]] std::filesystem::filesystem_error failure(int error) const
    {
        return fileSystemError("cannot read the print file", path_, error);
    }

    std::filesystem::path path_;
    int descriptor_ = -1;
    std::optional<std::int64_t> size_;
};

// ---- The upload target ----------------------------------------------------------------------------

struct UploadTarget {
    std::string address;
    std::string method;
    std::vector<std::pair<std::string, std::string>> headers;
};

CheckoutClient::APIError invalidTarget()
{
    return CheckoutClient::APIError(0, "invalid", localized("The print file could not be sent."));
}

// The service's answer to "upload-url" as a request the client can send safely: an https address, a
// method that is an HTTP token, and headers that cannot end a line. Anything else is refused, so no
// answer can make the client read or write a local file, speak another protocol or split a request.
UploadTarget uploadTarget(const JSON& answer, const std::optional<Url>& fakeStorage)
{
    const auto text = stringMember(answer, "url");
    const auto url = text ? Url::parse(*text) : std::nullopt;
    if (!url || !url->isPlainHTTPS())
        throw invalidTarget();

    UploadTarget target;
    target.address = url->text();
    if (fakeStorage && UTF8::asciiLowercased(*url->host()) == CheckoutClient::placeholderUploadHost) {
        if (!fakeStorage->isPlainHTTPS())
            throw invalidTarget();
        target.address = addressAtOrigin(target.address, *fakeStorage);
    }

    target.method = stringMember(answer, "method").value_or("PUT");
    if (!isToken(target.method))
        throw invalidTarget();

    // Members in order: a text sets the header (replacing an earlier one of the same name), anything
    // else removes it.
    const JSON* headers = answer.find("headers");
    if (headers == nullptr || headers->kind() != JSON::Kind::object)
        return target;
    for (const auto& [name, value] : *headers->asObject()) {
        if (!isToken(name))
            throw invalidTarget();
        const std::string lowercased = UTF8::asciiLowercased(name);
        const auto sameName = [&](const auto& header) { return UTF8::asciiLowercased(header.first) == lowercased; };
        const auto existing = std::find_if(target.headers.begin(), target.headers.end(), sameName);
        const auto headerValue = value.asString();
        if (!headerValue) {
            if (existing != target.headers.end())
                target.headers.erase(existing);
            continue;
        }
        if (headerValue->find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos)
            throw invalidTarget();
        if (existing != target.headers.end())
            existing->second = *headerValue;
        else
            target.headers.emplace_back(name, *headerValue);
    }
    return target;
}

}  // namespace

CheckoutClient::APIError::APIError(std::int64_t status, std::string code, std::string message)
    : status(status), code(std::move(code)), message(std::move(message))
{
}

CheckoutClient::CheckoutClient(std::optional<Url> apiBase, std::string locale)
    : apiBase_(apiBase && apiBase->isPlainHTTPS() ? std::move(apiBase) : std::nullopt), locale_(std::move(locale))
{
}

JSON CheckoutClient::request(std::string_view method, std::string_view path, const std::vector<QueryItem>& query,
                             const std::optional<JSON>& body, const std::optional<std::string>& idempotency) const
{
    if (!apiBase_)
        throw APIError(0, "offline", localized("Purchases aren’t available in this version."));

    WebRequest web;
    web.method = std::string(method);
    web.url = serviceAddress(*apiBase_, path, query);
    if (body) {
        web.headers.emplace_back("Content-Type", "application/json");
        web.body = body->pythonCanonicalText();
    }
    if (idempotency)
        web.headers.emplace_back("Idempotency-Key", *idempotency);
    web.timeout = serviceTimeout;
    web.deadline = limits_.serviceDeadline;
    WebTransfer transfer(web, transferSettings());
    // The answer's bytes up to the limit; a longer answer ends the transfer.
    std::string text;
    const auto answered = transfer.perform([&](std::string_view piece) {
        if (piece.size() > limits_.answerBytes - text.size())
            return false;
        text += piece;
        return true;
    });

    const std::int64_t status = answered.status;
    // The content type is not looked at: an empty body is an empty object, and one that is no JSON
    // (or too long for an answer of the service) none.
    std::optional<JSON> parsed;
    if (!answered.cut) {
        try {
            parsed = text.empty() ? JSON::object() : JSON::parse(text);
        } catch (const JSONParseError&) {
        }
    }
    if (status >= 200 && status <= 299) {
        // Something answered, but not the service: a success it cannot read is no success.
        if (!parsed)
            throw APIError(status, "unreadable",
                           localized("The purchase service didn’t answer (%lld).", {std::to_string(status)}));
        return std::move(*parsed);
    }
    const JSON answer = parsed.value_or(JSON::object());

    std::string code = stringMember(answer, "error").value_or("http_" + std::to_string(status));
    std::string message;
    if (auto text = stringMember(answer, "message"))
        message = std::move(*text);
    else if (status == 429)
        message = localized("Too many attempts. Try again in a minute.");
    else
        message = localized("The purchase service didn’t answer (%lld).", {std::to_string(status)});
    throw APIError(status, std::move(code), std::move(message));
}

CheckoutContract CheckoutClient::currentContract() const
{
    return CheckoutContract(request("GET", "contracts/current", {{"locale", locale_}}), locale_);
}

JSON CheckoutClient::checkoutStatus(const std::string& checkout) const
{
    return request("GET", "licence", {{"checkout", checkout}});
}

std::string CheckoutClient::poll(const std::string& checkout) const
{
    return stringMember(checkoutStatus(checkout), "status").value_or("open");
}

JSON CheckoutClient::quote(const std::string& size, const std::string& frame, const std::string& country,
                           const std::optional<std::string>& project, const std::optional<std::string>& subject,
                           std::int64_t quantity) const
{
    JSON body = JSON::object({{"size", size}, {"frame", frame}, {"country", country}});
    if (quantity != 1)
        body.set("quantity", quantity);
    if (project)
        body.set("project_id", *project);
    if (subject)
        body.set("subject_fingerprint", *subject);
    return request("POST", "quote", {}, body);
}

JSON CheckoutClient::printCheckout(const PrintCheckout& checkout) const
{
    JSON print = JSON::object(
        {{"quote_id", checkout.quote}, {"shipping_address", checkout.address}, {"quantity", checkout.quantity}});
    if (auto instructions = trimmedAndCut(checkout.instructions, 200); !instructions.empty())
        print.set("delivery_instructions", std::move(instructions));
    if (auto note = trimmedAndCut(checkout.note, 300); !note.empty())
        print.set("note", std::move(note));

    JSON body = JSON::object({{"project_id", checkout.project},
                              {"locale", checkout.terms.locale},
                              {"print", std::move(print)},
                              {"withdrawal_waiver", checkout.waiver}});
    if (!checkout.addOns.empty())
        body.set("items", JSON::strings(checkout.addOns));
    if (!checkout.subject || checkout.project.empty())
        throw EngineError(localized("This order is missing its poster. Open the project again, then order."));
    body.set("subject_fingerprint", *checkout.subject);
    const JSON accepted = checkout.terms.json();
    for (const auto& [key, value] : *accepted.asObject())
        body.set(key, value);
    if (checkout.approved)
        body.set("approved", true);
    if (checkout.email && !checkout.email->empty())
        body.set("email", *checkout.email);
    if (checkout.giftCode && !checkout.giftCode->empty())
        body.set("gift_code", *checkout.giftCode);
    return request("POST", "checkout", {}, body, randomUUID());
}

void CheckoutClient::uploadPrintPDF(const std::filesystem::path& file, const std::string& checkout,
                                    const std::string& profile, const UploadProgress& progress) const
{
    PrintFile source(file);
    const JSON answer = request("POST", "upload-url", {},
                                JSON::object({{"checkout_id", checkout},
                                              {"size_bytes", source.size().value_or(0)},
                                              {"pdf_profile", profile}}));
    const UploadTarget target = uploadTarget(answer, fakeStorage_);

    const auto fileTime = std::chrono::milliseconds(source.size().value_or(0) * 1000 /
                                                    std::max<std::int64_t>(limits_.slowestUploadBytesPerSecond, 1));
    WebRequest web;
    web.method = target.method;
    web.url = target.address;
    web.headers = target.headers;
    web.timeout = uploadTimeout;
    web.deadline = limits_.uploadDeadline + fileTime;
    WebTransfer transfer(web, transferSettings());
    WebTransfer::Upload upload;
    upload.read = [&source](std::span<char> buffer) { return source.read(buffer); };
    upload.rewind = [&source] { return source.rewind(); };
    upload.size = source.size();
    upload.progress = progress;
    transfer.setUpload(std::move(upload));
    const std::int64_t status = transfer.perform([](std::string_view) { return true; }).status;
    if (status < 200 || status > 299)
        throw APIError(status, "upload", localized("The print file could not be sent. Check the connection and try again."));
}

TransferSettings CheckoutClient::transferSettings() const
{
    TransferSettings settings;
    settings.certificateAuthorities = certificateAuthorities_;
    settings.cancelFlag = cancelFlag_;
    settings.answerBytes = limits_.answerBytes;
    return settings;
}

std::int64_t CheckoutClient::giftBalance(const std::string& code) const
{
    const JSON answer = request("POST", "redeem", {}, JSON::object({{"code", code}}));
    const JSON* credit = answer.find("credit_cents");
    return credit ? credit->asInt().value_or(0) : 0;
}

}  // namespace rirazovar
