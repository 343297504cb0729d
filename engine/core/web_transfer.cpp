#include "engine/core/web_transfer.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <mutex>
#include <new>

#include "engine/core/curl_url.h"
#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

constexpr long redirectLimit = 16;

using EasyHandle = std::unique_ptr<CURL, decltype(&curl_easy_cleanup)>;
using HeaderList = std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)>;

TransportError transportError(CURLcode code)
{
    return TransportError(code, curl_easy_strerror(code));
}

void prepareLibcurl()
{
    static std::once_flag once;
    static CURLcode status = CURLE_OK;
    std::call_once(once, [] { status = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (status != CURLE_OK)
        throw transportError(status);
}

bool isSpaceOrTab(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trimmedSpaces(std::string_view text)
{
    while (!text.empty() && isSpaceOrTab(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && (isSpaceOrTab(text.back()) || text.back() == '\r' || text.back() == '\n'))
        text.remove_suffix(1);
    return text;
}

}  // namespace

TransportError::TransportError(int code, std::string message) : code(code), message(std::move(message)) {}

// The handle with what it must outlive: the error text, the header list, the upload and what the
// callbacks gather. The handle is declared last, so it is cleaned up first.
struct WebTransfer::State {
    std::array<char, CURL_ERROR_SIZE> error{};
    HeaderList headers{nullptr, &curl_slist_free_all};
    HeaderList connectTo{nullptr, &curl_slist_free_all};
    bool namesExpect = false;
    bool hasBody = false;
    std::string method;
    CancelFlag cancel;
    Upload upload;
    bool uploading = false;
    curl_off_t lastSent = 0;
    const BodySink* sink = nullptr;
    bool cut = false;
    HeaderFields answerHeaders;
    // The first exception of a callback: it ends the transfer and reaches the caller in place of
    // libcurl's error.
    std::exception_ptr failure;
    EasyHandle easy{nullptr, &curl_easy_cleanup};

    template <typename Value>
    void set(CURLoption option, Value value)
    {
        if (const CURLcode code = curl_easy_setopt(easy.get(), option, value); code != CURLE_OK)
            throw transportError(code);
    }

    static void append(HeaderList& list, const std::string& line)
    {
        curl_slist* longer = curl_slist_append(list.get(), line.c_str());
        if (longer == nullptr)
            throw std::bad_alloc();
        static_cast<void>(list.release());
        list.reset(longer);
    }

    void addHeaderLine(const std::string& line) { append(headers, line); }

    static std::size_t collect(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& state = *static_cast<State*>(self);
        try {
            if ((*state.sink)(std::string_view(data, size * count)))
                return size * count;
            state.cut = true;
        } catch (...) {
            state.failure = std::current_exception();
        }
        return 0;  // libcurl ends the transfer with a write error
    }

    // Keeps the header fields of the last answer: a status line starts another (after a redirect, or
    // after "100 Continue").
    static std::size_t header(char* data, std::size_t size, std::size_t count, void* self)
    {
        auto& state = *static_cast<State*>(self);
        const std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            state.answerHeaders.clear();
        } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos && colon > 0) {
            state.answerHeaders.emplace_back(std::string(line.substr(0, colon)),
                                             std::string(trimmedSpaces(line.substr(colon + 1))));
        }
        return size * count;
    }

    static std::size_t read(char* buffer, std::size_t size, std::size_t count, void* self)
    {
        auto& state = *static_cast<State*>(self);
        try {
            return state.upload.read(std::span<char>(buffer, size * count));
        } catch (...) {
            state.failure = std::current_exception();
            return CURL_READFUNC_ABORT;
        }
    }

    static int seek(void* self, curl_off_t offset, int origin)
    {
        auto& state = *static_cast<State*>(self);
        if (offset != 0 || origin != SEEK_SET || !state.upload.rewind)
            return CURL_SEEKFUNC_CANTSEEK;
        try {
            return state.upload.rewind() ? CURL_SEEKFUNC_OK : CURL_SEEKFUNC_CANTSEEK;
        } catch (...) {
            state.failure = std::current_exception();
            return CURL_SEEKFUNC_FAIL;
        }
    }

    // Ends the transfer once the cancel flag is set, and passes the count of bytes sent on as a
    // fraction each time it grew.
    static int notify(void* self, curl_off_t, curl_off_t, curl_off_t total, curl_off_t sent)
    {
        auto& state = *static_cast<State*>(self);
        if (state.cancel && state.cancel->load())
            return 1;
        if (!state.upload.progress || total < 1 || sent <= state.lastSent)
            return 0;
        state.lastSent = sent;
        try {
            state.upload.progress(static_cast<double>(sent) / static_cast<double>(total));
        } catch (...) {
            state.failure = std::current_exception();
            return 1;
        }
        return 0;
    }
};

WebTransfer::WebTransfer(const WebRequest& request, const TransferSettings& settings) : state_(std::make_unique<State>())
{
    prepareLibcurl();
    State& state = *state_;
    state.easy.reset(curl_easy_init());
    if (!state.easy)
        throw transportError(CURLE_FAILED_INIT);
    state.method = request.method;
    state.cancel = settings.cancelFlag;
    state.set(CURLOPT_ERRORBUFFER, state.error.data());
    state.set(CURLOPT_URL, request.url.c_str());
    state.set(CURLOPT_PROTOCOLS_STR, request.plainHTTP ? "http,https" : "https");
    state.set(CURLOPT_REDIR_PROTOCOLS_STR, "https");
    state.set(CURLOPT_FOLLOWLOCATION, 1L);
    state.set(CURLOPT_MAXREDIRS, redirectLimit);
    state.set(CURLOPT_SSL_VERIFYPEER, 1L);
    state.set(CURLOPT_SSL_VERIFYHOST, 2L);
    if (settings.certificateAuthorities) {
        state.set(CURLOPT_CAINFO, settings.certificateAuthorities->c_str());
        state.set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    }
    for (const std::string& entry : settings.connectTo)
        State::append(state.connectTo, entry);
    if (state.connectTo)
        state.set(CURLOPT_CONNECT_TO, state.connectTo.get());
    // Transfers run on many threads at once: no signals for time-outs.
    state.set(CURLOPT_NOSIGNAL, 1L);
    // The time-out counts silence, not the whole transfer: a large file on a slow line still goes.
    const long timeout = static_cast<long>(std::max<std::chrono::seconds::rep>(request.timeout.count(), 1));
    state.set(CURLOPT_CONNECTTIMEOUT, timeout);
    state.set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    state.set(CURLOPT_LOW_SPEED_TIME, timeout);
    if (request.deadline)
        state.set(CURLOPT_TIMEOUT_MS, static_cast<long>(std::max<std::chrono::milliseconds::rep>(request.deadline->count(), 1)));

    for (const auto& [name, value] : request.headers) {
        state.addHeaderLine(value.empty() ? name + ";" : name + ": " + value);
        state.namesExpect = state.namesExpect || UTF8::asciiLowercased(name) == "expect";
    }
    if (request.body) {
        // Copied by libcurl, so the text may go when the options are set.
        state.hasBody = true;
        state.set(CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body->size()));
        state.set(CURLOPT_COPYPOSTFIELDS, request.body->c_str());
        if (request.method != "POST")
            state.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    } else if (request.method == "GET") {
        state.set(CURLOPT_HTTPGET, 1L);
    } else {
        state.set(CURLOPT_CUSTOMREQUEST, request.method.c_str());
    }
}

WebTransfer::~WebTransfer() = default;

void WebTransfer::setUpload(Upload upload)
{
    State& state = *state_;
    state.upload = std::move(upload);
    state.uploading = true;
    state.hasBody = true;
    state.set(CURLOPT_UPLOAD, 1L);
    state.set(CURLOPT_CUSTOMREQUEST, state.method == "PUT" ? static_cast<const char*>(nullptr) : state.method.c_str());
    state.set(CURLOPT_READFUNCTION, &State::read);
    state.set(CURLOPT_READDATA, &state);
    state.set(CURLOPT_SEEKFUNCTION, &State::seek);
    state.set(CURLOPT_SEEKDATA, &state);
    if (state.upload.size)
        state.set(CURLOPT_INFILESIZE_LARGE, static_cast<curl_off_t>(*state.upload.size));
}

WebTransfer::Result WebTransfer::perform(const BodySink& sink)
{
    State& state = *state_;
    if (state.cancel && state.cancel->load())
        throw transportError(CURLE_ABORTED_BY_CALLBACK);
    // libcurl would otherwise add "Expect: 100-continue" to a large body; the server gets only the
    // headers the request names.
    if (state.hasBody && !state.namesExpect)
        state.addHeaderLine("Expect:");
    if (state.headers)
        state.set(CURLOPT_HTTPHEADER, state.headers.get());
    state.sink = &sink;
    state.set(CURLOPT_WRITEFUNCTION, &State::collect);
    state.set(CURLOPT_WRITEDATA, &state);
    state.set(CURLOPT_HEADERFUNCTION, &State::header);
    state.set(CURLOPT_HEADERDATA, &state);
    if (state.cancel || state.upload.progress) {
        state.set(CURLOPT_XFERINFOFUNCTION, &State::notify);
        state.set(CURLOPT_XFERINFODATA, &state);
        state.set(CURLOPT_NOPROGRESS, 0L);
    }

    const CURLcode code = curl_easy_perform(state.easy.get());
    if (state.failure)
        std::rethrow_exception(state.failure);
    if (code != CURLE_OK && !(state.cut && code == CURLE_WRITE_ERROR))
        throw TransportError(code, state.error[0] != '\0' ? state.error.data() : curl_easy_strerror(code));
    return Result{status(), std::move(state.answerHeaders), state.cut};
}

std::int64_t WebTransfer::status() const
{
    long status = 0;
    if (curl_easy_getinfo(state_->easy.get(), CURLINFO_RESPONSE_CODE, &status) != CURLE_OK)
        return 0;
    return status;
}

WebAnswer exchange(const WebRequest& request, const TransferSettings& settings)
{
    WebTransfer transfer(request, settings);
    WebAnswer answer;
    const auto result = transfer.perform([&](std::string_view piece) {
        if (piece.size() > settings.answerBytes - answer.body.size())
            return false;
        answer.body += piece;
        return true;
    });
    if (result.cut)
        throw TransportError(CURLE_FILESIZE_EXCEEDED, "The answer is larger than " +
                                                          std::to_string(settings.answerBytes) + " bytes.");
    answer.status = result.status;
    answer.headers = result.headers;
    return answer;
}

std::string serviceAddress(const Url& base, std::string_view path, const std::vector<QueryItem>& query)
{
    const auto malformed = [] { return TransportError(CURLE_URL_MALFORMAT, "The service address cannot be formed."); };
    UrlHandle url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, base.text().c_str(), 0) != CURLUE_OK)
        throw malformed();
    auto fullPath = urlPart(url.get(), CURLUPART_PATH);
    if (!fullPath)
        throw malformed();
    if (!fullPath->ends_with('/'))
        *fullPath += '/';
    *fullPath += path;
    if (curl_url_set(url.get(), CURLUPART_PATH, fullPath->c_str(), 0) != CURLUE_OK ||
        curl_url_set(url.get(), CURLUPART_FRAGMENT, nullptr, 0) != CURLUE_OK)
        throw malformed();
    // Query items replace the base's query. They are added to the text as they were encoded here:
    // libcurl's URL handle would write their escapes in lowercase.
    if (!query.empty() && curl_url_set(url.get(), CURLUPART_QUERY, nullptr, 0) != CURLUE_OK)
        throw malformed();
    auto result = urlPart(url.get(), CURLUPART_URL);
    if (!result)
        throw malformed();
    for (std::size_t i = 0; i < query.size(); ++i)
        *result += (i == 0 ? '?' : '&') + percentEncoded(query[i].first) + '=' + percentEncoded(query[i].second);
    return *result;
}

std::string addressAtOrigin(const std::string& address, const Url& origin)
{
    UrlHandle target(curl_url(), &curl_url_cleanup);
    UrlHandle substitute(curl_url(), &curl_url_cleanup);
    if (!target || !substitute || curl_url_set(target.get(), CURLUPART_URL, address.c_str(), 0) != CURLUE_OK ||
        curl_url_set(substitute.get(), CURLUPART_URL, origin.text().c_str(), 0) != CURLUE_OK)
        return address;
    const auto scheme = urlPart(substitute.get(), CURLUPART_SCHEME);
    const auto host = urlPart(substitute.get(), CURLUPART_HOST);
    const auto port = urlPart(substitute.get(), CURLUPART_PORT);
    if (!scheme || !host || curl_url_set(target.get(), CURLUPART_SCHEME, scheme->c_str(), 0) != CURLUE_OK ||
        curl_url_set(target.get(), CURLUPART_HOST, host->c_str(), 0) != CURLUE_OK ||
        curl_url_set(target.get(), CURLUPART_PORT, port ? port->c_str() : nullptr, 0) != CURLUE_OK)
        return address;
    return urlPart(target.get(), CURLUPART_URL).value_or(address);
}

}  // namespace rirazovar
