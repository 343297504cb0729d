#include "engine/print/checkout_client.h"

#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <memory>
#include <mutex>
#include <system_error>

#include "engine/core/engine_error.h"
#include "engine/core/json_members.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/text_trimming.h"
#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

// The service answers within this many seconds of silence; a print file may take longer to accept.
constexpr long serviceTimeout = 30;
constexpr long uploadTimeout = 600;
constexpr long redirectLimit = 16;

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;
using UrlHandle = std::unique_ptr<CURLU, decltype(&curl_url_cleanup)>;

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

// Every byte but letters, digits and "-._~" as %XX, so that no "&", "=", "+" or "#" in a value can
// change what the query says.
std::string percentEncoded(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    encoded.reserve(text.size());
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += digits[byte >> 4];
            encoded += digits[byte & 0x0f];
        }
    }
    return encoded;
}

// ---- libcurl --------------------------------------------------------------------------------------

void prepareLibcurl()
{
    static std::once_flag once;
    static CURLcode status = CURLE_OK;
    std::call_once(once, [] { status = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (status != CURLE_OK)
        throw CheckoutClient::TransportError(status, curl_easy_strerror(status));
}

// One request's handle with what it must outlive: the error text and the header list.
// The handle is declared last, so it is cleaned up first.
struct Transfer {
    std::array<char, CURL_ERROR_SIZE> error{};
    HeaderList headers{nullptr, &curl_slist_free_all};
    EasyHandle easy{nullptr, &curl_easy_cleanup};

    template <typename Value>
    void set(CURLoption option, Value value)
    {
        if (const CURLcode code = curl_easy_setopt(easy.get(), option, value); code != CURLE_OK)
            throw CheckoutClient::TransportError(code, curl_easy_strerror(code));
    }

    void addHeader(const std::string& line)
    {
        curl_slist* list = curl_slist_append(headers.get(), line.c_str());
        if (list == nullptr)
            throw std::bad_alloc();
        static_cast<void>(headers.release());
        headers.reset(list);
    }

    // Runs the request; a failure of the transport is thrown with libcurl's most precise text.
    void perform()
    {
        if (headers)
            set(CURLOPT_HTTPHEADER, headers.get());
        if (const CURLcode code = curl_easy_perform(easy.get()); code != CURLE_OK)
            throw CheckoutClient::TransportError(code, error[0] != '\0' ? error.data() : curl_easy_strerror(code));
    }

    [[nodiscard]] std::int64_t status() const
    {
        long status = 0;
        if (curl_easy_getinfo(easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
            return 0;
        return status;
    }
};

// A handle that speaks https only, to verified peers, with the given time-out for a silent transfer
// and the deadline for the whole of it.
std::unique_ptr<Transfer> secureTransfer(const std::string& address, long timeout, std::chrono::milliseconds deadline,
                                         const std::optional<std::filesystem::path>& certificateAuthorities)
{
    prepareLibcurl();
    auto transfer = std::make_unique<Transfer>();
    transfer->easy.reset(curl_easy_init());
    if (!transfer->easy)
        throw CheckoutClient::TransportError(CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT));
    transfer->set(CURLOPT_ERRORBUFFER, transfer->error.data());
    transfer->set(CURLOPT_URL, address.c_str());
    transfer->set(CURLOPT_PROTOCOLS_STR, "https");
    transfer->set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    transfer->set(CURLOPT_FOLLOWLOCATION, 1L);
    transfer->set(CURLOPT_MAXREDIRS, redirectLimit);
    transfer->set(CURLOPT_SSL_VERIFYPEER, 1L);
    transfer->set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (certificateAuthorities) {
        transfer->set(CURLOPT_CAINFO, certificateAuthorities->c_str());
        transfer->set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    // Calls run on many threads at once: no signals for time-outs.
    transfer->set(CURLOPT_NOSIGNAL, 1L);
    // The time-out counts silence, not the whole transfer: a large file on a slow line still goes.
    transfer->set(CURLOPT_CONNECTTIMEOUT, timeout);
    transfer->set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    transfer->set(CURLOPT_LOW_SPEED_TIME, timeout);
    // A peer that sends a byte now and then would pass the silence test for ever.
    transfer->set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::chrono::milliseconds::rep>(deadline.count(), 1)));
    return transfer;
}

// The answer's bytes up to a limit; a longer answer ends the transfer.
struct AnswerBody {
    std::string text;
    std::size_t limit = 0;
    bool tooLong = false;

    static std::size_t collect(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& body = *static_cast<AnswerBody*>(self);
        if (size * count > body.limit - body.text.size()) {
            body.tooLong = true;
            return 0;  // libcurl ends the transfer with a write error
        }
        body.text.append(data, size * count);
        return size * count;
    }
};

std::size_t ignoreBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// The service's address for a path: the path appended to the base's path as a component, and the
// query items, when there are any, in place of the base's query.
std::string serviceAddress(const Url& base, std::string_view path, const std::vector<CheckoutClient::QueryItem>& query)
{
    prepareLibcurl();
    const auto malformed = [&] {
        return CheckoutClient::TransportError(CURLE_URL_MALFORMAT, "The service address cannot be formed.");
    };
    UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.text().c_str(), 0) != CURLUE_OK)
        throw malformed();
    char* basePath = nullptr;
    if (curl_url_get(url.get(), CURLUPART_PATH, &basePath, 0) != CURLUE_OK)
        throw malformed();
    std::string fullPath = basePath;
    curl_free(basePath);
    if (!fullPath.ends_with('/'))
        fullPath += '/';
    fullPath += path;
    if (curl_url_set(url.get(), CURLUPART_PATH, fullPath.c_str(), 0) != CURLUE_OK)
        throw malformed();
    // Query items replace the base's query. They are added to the text as they were encoded here:
    // libcurl's URL handle would write their escapes in lowercase.
    if (!query.empty() && (curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK ||
                           curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK))
        throw malformed();
    char* address = nullptr;
    if (curl_url_get(url.get(), CURLUPART_URL, &address, 0) != CURLUE_OK)
        throw malformed();
    std::string result = address;
    curl_free(address);
    for (std::size_t i = 0; i < query.size(); ++i)
        result += (i == 0 ? '?' : '&') + percentEncoded(query[i].first) + '=' + percentEncoded(query[i].second);
    return result;
}

// ---- The print file -------------------------------------------------------------------------------

// The print file, open for reading from the start, streamed to libcurl in pieces.
class PrintFile {
public:
    explicit PrintFile(const std::filesystem::path& path)
    {
        const auto failure = [&](int error) {
            return std::filesystem::filesystem_error("cannot read the print file", path,
                                                     std::error_code(error, std::generic_category()));
        };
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

    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* file)
    {
        const int descriptor = static_cast<PrintFile*>(file)->descriptor_;
        for (;;) {
            const ssize_t n = ::read(descriptor, buffer, size * count);
            if (n >= 0)
                return static_cast<std::size_t>(n);
            if (errno != EINTR)
                return CURL_READFUNC_ABORT;
        }
    }

    // A redirect of the upload sends the file again from its start.
    static int seek(void* file, curl_off_t offset, int origin)
    {
        const int descriptor = static_cast<PrintFile*>(file)->descriptor_;
        return ::lseek(descriptor, static_cast<off_t>(offset), origin) < 0 ? CURL_SEEKFUNC_CANTSEEK : CURL_SEEKFUNC_OK;
    }

private:
    int descriptor_ = -1;
    std::optional<std::int64_t> size_;
};

// Passes libcurl's count of bytes sent on as a fraction, each time it grew, and ends the transfer
// once the caller's cancel flag is set. A callback that throws ends the transfer, and its exception
// reaches the caller in place of libcurl's.
struct ProgressReport {
    const CheckoutClient::UploadProgress* report = nullptr;
    const std::atomic<bool>* cancel = nullptr;
    curl_off_t lastSent = 0;
    std::exception_ptr failure;

    // Sets notify on the transfer when there is progress to report or a flag to watch; a flag set
    // already ends the call here, before it connects.
    void watch(Transfer& transfer)
    {
        if (cancel != nullptr && cancel->load())
            throw CheckoutClient::TransportError(CURLE_ABORTED_BY_CALLBACK, curl_easy_strerror(CURLE_ABORTED_BY_CALLBACK));
        if (report == nullptr && cancel == nullptr)
            return;
        transfer.set(CURLOPT_XFERINFOFUNCTION, &ProgressReport::notify);
        transfer.set(CURLOPT_XFERINFODATA, this);
        transfer.set(CURLOPT_NOPROGRESS, 0L);
    }

    static int notify(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
    {
        auto& progress = *static_cast<ProgressReport*>(self);
        if (progress.cancel != nullptr && progress.cancel->load())
            return 1;
        if (progress.report == nullptr || total < 1 || sent <= progress.lastSent)
            return 0;
        progress.lastSent = sent;
        try {
            (*progress.report)(static_cast<double>(sent) / static_cast<double>(total));
        } catch (...) {
            progress.failure = std::current_exception();
            return 1;
        }
        return 0;
    }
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

// The address with the scheme, host and port of the substitute storage; unchanged when either
// cannot be taken apart or the parts form no address.
std::string redirected(const std::string& address, const Url& storage)
{
    UrlHandle target(curl_url(), &curl_url_cleanup);
    UrlHandle substitute(curl_url(), &curl_url_cleanup);
    if (!target || !substitute || curl_url_set(target.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK ||
        curl_url_set(substitute.get(), CURLUPART_URL, storage.text().c_str(), 0) != CURLUE_OK)
        return address;
    const auto part = [&](CURLUPart which) -> std::optional<std::string> {
        char* text = nullptr;
        if (curl_url_get(substitute.get(), which, &text, 0) != CURLUE_OK)
            return std::nullopt;
        std::string result = text;
        curl_free(text);
        return result;
    };
    const auto scheme = part(CURLUPART_SCHEME);
    const auto host = part(CURLUPART_HOST);
    const auto port = part(CURLUPART_PORT);
    if (!scheme || !host || curl_url_set(target.get(), CURLUPART_SCHEME, scheme->c_str(), 0) != CURLUE_OK ||
        curl_url_set(target.get(), CURLUPART_HOST, host->c_str(), 0) != CURLUE_OK ||
        curl_url_set(target.get(), CURLUPART_PORT, port ? port->c_str() : nullptr, 0) != CURLUE_OK)
        return address;
    char* text = nullptr;
    if (curl_url_get(target.get(), CURLUPART_URL, &text, 0) != CURLUE_OK)
        return address;
    std::string result = text;
    curl_free(text);
    return result;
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
        target.address = redirected(target.address, *fakeStorage);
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

CheckoutClient::TransportError::TransportError(int code, std::string message) : code(code), message(std::move(message)) {}

CheckoutClient::CheckoutClient(std::optional<Url> apiBase, std::string locale)
    : apiBase_(apiBase && apiBase->isPlainHTTPS() ? std::move(apiBase) : std::nullopt), locale_(std::move(locale))
{
}

JSON CheckoutClient::request(std::string_view method, std::string_view path, const std::vector<QueryItem>& query,
                             const std::optional<JSON>& body, const std::optional<std::string>& idempotency) const
{
    if (!apiBase_)
        throw APIError(0, "offline", localized("Purchases aren’t available in this version."));

    auto transfer = secureTransfer(serviceAddress(*apiBase_, path, query), serviceTimeout, limits_.serviceDeadline,
                                   certificateAuthorities_);
    // Copied by libcurl, so the text may go when the options are set.
    const std::string bodyText = body ? body->pythonCanonicalText() : std::string();
    if (body) {
        transfer->addHeader("Content-Type: application/json");
        transfer->set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodyText.size()));
        transfer->set(CURLOPT_COPYPOSTFIELDS, bodyText.c_str());
        if (method != "POST")
            transfer->set(CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
    } else if (method == "GET") {
        transfer->set(CURLOPT_HTTPGET, 1L);
    } else {
        transfer->set(CURLOPT_CUSTOMREQUEST, std::string(method).c_str());
    }
    if (idempotency)
        transfer->addHeader("Idempotency-Key: " + *idempotency);
    AnswerBody answerBody{{}, limits_.answerBytes, false};
    transfer->set(CURLOPT_WRITEFUNCTION, &AnswerBody::collect);
    transfer->set(CURLOPT_WRITEDATA, &answerBody);
    ProgressReport watch;
    watch.cancel = cancelFlag_.get();
    watch.watch(*transfer);
    try {
        transfer->perform();
    } catch (const TransportError&) {
        if (!answerBody.tooLong)
            throw;
    }

    const std::int64_t status = transfer->status();
    // The content type is not looked at: an empty body is an empty object, and one that is no JSON
    // (or too long for an answer of the service) none.
    std::optional<JSON> parsed;
    if (!answerBody.tooLong) {
        try {
            parsed = answerBody.text.empty() ? JSON::object() : JSON::parse(answerBody.text);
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
    auto transfer = secureTransfer(target.address, uploadTimeout, limits_.uploadDeadline + fileTime,
                                   certificateAuthorities_);
    transfer->set(CURLOPT_UPLOAD, 1L);
    if (target.method != "PUT")
        transfer->set(CURLOPT_CUSTOMREQUEST, target.method.c_str());
    transfer->set(CURLOPT_READFUNCTION, &PrintFile::read);
    transfer->set(CURLOPT_READDATA, &source);
    transfer->set(CURLOPT_SEEKFUNCTION, &PrintFile::seek);
    transfer->set(CURLOPT_SEEKDATA, &source);
    if (const auto size = source.size())
        transfer->set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(*size));
    for (const auto& [name, value] : target.headers)
        transfer->addHeader(value.empty() ? name + ";" : name + ": " + value);
    // libcurl would otherwise add "Expect: 100-continue" to a large body; the storage gets only the
    // headers its target names.
    const bool namesExpect = std::any_of(target.headers.begin(), target.headers.end(),
                                         [](const auto& header) { return UTF8::asciiLowercased(header.first) == "expect"; });
    if (!namesExpect)
        transfer->addHeader("Expect:");
    transfer->set(CURLOPT_WRITEFUNCTION, &ignoreBody);

    ProgressReport report;
    report.report = progress ? &progress : nullptr;
    report.cancel = cancelFlag_.get();
    report.watch(*transfer);
    try {
        transfer->perform();
    } catch (const TransportError&) {
        if (report.failure)
            std::rethrow_exception(report.failure);
        throw;
    }

    const std::int64_t status = transfer->status();
    if (status < 200 || status > 299)
        throw APIError(status, "upload", localized("The print file could not be sent. Check the connection and try again."));
}

std::int64_t CheckoutClient::giftBalance(const std::string& code) const
{
    const JSON answer = request("POST", "redeem", {}, JSON::object({{"code", code}}));
    const JSON* credit = answer.find("credit_cents");
    return credit ? credit->asInt().value_or(0) : 0;
}

}  // namespace rirazovar
