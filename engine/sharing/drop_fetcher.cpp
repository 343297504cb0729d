#include "engine/sharing/drop_fetcher.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <system_error>

#include "engine/core/confined_path.h"
#include "engine/core/file_contents.h"
#include "engine/core/localization.h"
#include "engine/core/private_temporary.h"
#include "engine/core/text_trimming.h"
#include "engine/core/unicode_text.h"
#include "engine/core/utf8.h"

namespace rirazovar {

namespace {

// The silence after which a transfer of a file gives up.
constexpr std::chrono::seconds fileTimeout{60};
constexpr std::size_t longestName = 120;  // bytes of UTF-8

DropsAPI::Failure downloadFailure(std::int64_t status)
{
    return DropsAPI::Failure(status, "download", localized("The file could not be downloaded."));
}

// The request for a file's address: plain http only where the address is allowed to use it.
WebRequest fileRequest(const Url& url)
{
    WebRequest request;
    request.url = url.text();
    request.timeout = fileTimeout;
    request.plainHTTP = DropFetcher::isAllowedFileURL(url) && !url.isPlainHTTPS();
    return request;
}

// A file the fetcher owns for a while: removed when the value goes, a failure to remove ignored.
class OwnedFile {
public:
    explicit OwnedFile(std::filesystem::path path) : path_(std::move(path)) {}
    ~OwnedFile()
    {
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }
    OwnedFile(const OwnedFile&) = delete;
    OwnedFile& operator=(const OwnedFile&) = delete;

    [[nodiscard]] const std::filesystem::path& path() const { return path_; }
    // Hands the file over: it stays.
    std::filesystem::path release() { return std::exchange(path_, std::filesystem::path()); }

private:
    std::filesystem::path path_;
};

// A new empty file in the private temporary folder, mode 0600; its descriptor is `descriptor`.
OwnedFile newDownloadFile(int& descriptor)
{
    const std::filesystem::path folder = privateTemporaryFolder();
    std::string name = (folder / "download-XXXXXX").string();
    descriptor = ::mkostemp(name.data(), O_CLOEXEC);
    if (descriptor < 0)
        throw fileSystemError("cannot create a download file", folder, errno);
    return OwnedFile(name);
}

bool isLineBreak(char32_t c)
{
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

// What a name is trimmed of: tabs and the space separators (Zs), not line breaks.
bool isSpaceOrTab(char32_t c)
{
    return c == '\t' || c == ' ' || c == 0xA0 || c == 0x1680 || (c >= 0x2000 && c <= 0x200A) || c == 0x202F ||
           c == 0x205F || c == 0x3000;
}

// The proleptic Gregorian date of a day counted from 1970-01-01 (Howard Hinnant's algorithm), for
// every day a 64-bit count of milliseconds can name.
void civilDate(std::int64_t days, std::int64_t& year, unsigned& month, unsigned& day)
{
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const auto dayOfEra = static_cast<unsigned>(days - era * 146097);
    const unsigned yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const unsigned dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const unsigned monthIndex = (5 * dayOfYear + 2) / 153;
    day = dayOfYear - (153 * monthIndex + 2) / 5 + 1;
    month = monthIndex < 10 ? monthIndex + 3 : monthIndex - 9;
    year = static_cast<std::int64_t>(yearOfEra) + era * 400 + (month <= 2 ? 1 : 0);
}

}  // namespace

std::optional<std::string> DropFetcher::Fetched::date() const
{
    if (header.modified < 1)
        return std::nullopt;
    const std::int64_t seconds = header.modified / 1000;
    const std::int64_t secondOfDay = seconds % 86400;
    std::int64_t year = 0;
    unsigned month = 0;
    unsigned day = 0;
    civilDate(seconds / 86400, year, month, day);
    std::array<char, 64> text{};
    const int length = std::snprintf(text.data(), text.size(), "%04lld-%02u-%02uT%02d:%02d:%02d",
                                     static_cast<long long>(year), month, day, static_cast<int>(secondOfDay / 3600),
                                     static_cast<int>(secondOfDay / 60 % 60), static_cast<int>(secondOfDay % 60));
    return std::string(text.data(), static_cast<std::size_t>(length));
}

DropFetcher::DropFetcher(DropsAPI api, Download download, Head head)
    : api(std::move(api)), download(std::move(download)), head(std::move(head))
{
    if (!this->download) {
        this->download = defaultDownload(this->api.settings());
        if (!this->head)
            this->head = defaultHead(this->api.settings());
    }
    if (!this->head)
        this->head = headThroughDownload(this->download);
}

DropFetcher::Result DropFetcher::fetch(const std::string& dropID, const std::string& token, const LinkKey& privateKey,
                                       const std::filesystem::path& into, const std::set<std::string>& skip) const
{
    const auto drop = DropFormat::idBytes(dropID);
    if (!drop)
        throw DropsAPI::Failure(0, "bad_id", localized("Not a link id."));
    Result result;
    result.listing = api.files(dropID, token);

    // One file: its decrypted file, or nothing when it cannot be taken.
    const auto take = [&](const DropsAPI::File& file) -> std::optional<Fetched> {
        // The id names a folder as well: one safe component only (the standard alphabet holds "/").
        const auto id = DropFormat::idBytes(file.id);
        if (!id || !isSafeComponent(file.id) || !isAllowedFileURL(file.url))
            return std::nullopt;
        // Judged on its first 64 KiB, before anything else is downloaded.
        const DropFormat::OpenedHeader opened = DropFormat::header(head(file.url, headBytes), *drop, *id, privateKey);
        if (opened.header.size > (file.kind == "video" ? largestVideo : largestPhoto))
            return std::nullopt;
        if (file.bytes != 0 && file.bytes != DropFormat::fileLength(opened))
            return std::nullopt;

        const OwnedFile downloaded(download(file.url));
        const auto folder = confinedPath(into, file.id);
        if (!folder)
            return std::nullopt;
        std::filesystem::create_directories(*folder);
        const auto destination = confinedPath(*folder, safeFileName(opened.header.name, file.kind));
        if (!destination)
            return std::nullopt;
        static_cast<void>(DropFormat::decryptFile(downloaded.path(), *destination, *drop, *id, privateKey));
        return Fetched{file.id, *destination, opened.header};
    };

    for (const DropsAPI::File& file : result.listing.files) {
        if (skip.contains(file.id))
            continue;
        std::optional<Fetched> fetched;
        try {
            fetched = take(file);
        } catch (const std::exception&) {
            // The caller tells the user only how many files could not be opened: the error goes.
        }
        if (fetched)
            result.fetched.push_back(std::move(*fetched));
        else
            result.failed.push_back(file.id);
    }
    return result;
}

bool DropFetcher::isAllowedFileURL(const Url& url)
{
    if (url.isPlainHTTPS())
        return true;
    return url.scheme() == "http" && (url.host() == "127.0.0.1" || url.host() == "localhost");
}

std::string DropFetcher::safeFileName(std::string_view name, std::string_view kind)
{
    // The last piece of a path.
    std::string_view text = name;
    while (text.ends_with('/'))
        text.remove_suffix(1);
    if (const std::size_t slash = text.rfind('/'); slash != std::string_view::npos)
        text.remove_prefix(slash + 1);
    text = trimmedBy(text, isSpaceOrTab);

    std::string cleaned;
    for (const std::string_view character : UnicodeText::characters(text)) {
        std::size_t index = 0;
        if (isLineBreak(UTF8::decode(character, index)) || character == std::string_view("\0", 1) || character == ":")
            continue;
        if (cleaned.empty() && character == ".")
            continue;
        cleaned.append(character);
    }
    if (cleaned.size() > longestName) {
        std::size_t kept = 0;
        for (const std::string_view character : UnicodeText::characters(cleaned)) {
            if (kept + character.size() > longestName)
                break;
            kept += character.size();
        }
        cleaned.resize(kept);
    }

    const bool video = kind == "video";
    static constexpr std::array<std::string_view, 3> videoExtensions = {"mov", "mp4", "m4v"};
    static constexpr std::array<std::string_view, 5> photoExtensions = {"jpg", "jpeg", "png", "heic", "heif"};
    const auto allowed = video ? std::span<const std::string_view>(videoExtensions) : photoExtensions;
    if (const std::size_t dot = cleaned.rfind('.'); dot != std::string::npos) {
        // Compared in lower case; kept as written.
        const std::string extension = UTF8::asciiLowercased(std::string_view(cleaned).substr(dot + 1));
        if (std::find(allowed.begin(), allowed.end(), extension) != allowed.end())
            return cleaned;
        cleaned.resize(dot);
    }
    if (cleaned.empty())
        cleaned = "friend";
    return cleaned + (video ? ".mov" : ".jpg");
}

DropFetcher::Download DropFetcher::defaultDownload(TransferSettings settings)
{
    return [settings = std::move(settings)](const Url& url) {
        int descriptor = -1;
        OwnedFile file = newDownloadFile(descriptor);
        struct Descriptor {
            int number;
            ~Descriptor()
            {
                if (number >= 0)
                    ::close(number);
            }
        } written{descriptor};

        WebRequest request = fileRequest(url);
        // A download's time grows with its size: it has no deadline, only the silence time-out.
        request.deadline = std::nullopt;
        WebTransfer transfer(request, settings);
        // Only a whole answer of success is written; anything else ends the transfer at once.
        const auto result = transfer.perform([&](std::string_view piece) {
            if (transfer.status() != 200)
                return false;
            const auto bytes = std::span(reinterpret_cast<const std::uint8_t*>(piece.data()), piece.size());
            if (const int error = writeAll(descriptor, bytes); error != 0)
                throw fileSystemError("cannot write the download", file.path(), error);
            return true;
        });
        if (result.status != 200)
            throw downloadFailure(result.status);
        if (::close(std::exchange(written.number, -1)) != 0)
            throw fileSystemError("cannot write the download", file.path(), errno);
        return file.release();
    };
}

DropFetcher::Head DropFetcher::defaultHead(TransferSettings settings)
{
    return [settings = std::move(settings)](const Url& url, std::int64_t count) {
        std::vector<std::uint8_t> bytes;
        if (count < 1)
            return bytes;
        WebRequest request = fileRequest(url);
        request.headers.emplace_back("Range", "bytes=0-" + std::to_string(count - 1));
        WebTransfer transfer(request, settings);
        const auto wanted = static_cast<std::size_t>(count);
        // A server that ignores "Range" sends the whole file with 200: reading stops at the count.
        const auto result = transfer.perform([&](std::string_view piece) {
            const std::int64_t status = transfer.status();
            if (status != 200 && status != 206)
                return false;
            const std::size_t taken = std::min(piece.size(), wanted - bytes.size());
            bytes.insert(bytes.end(), piece.begin(), piece.begin() + static_cast<std::ptrdiff_t>(taken));
            return bytes.size() < wanted;
        });
        if (result.status != 200 && result.status != 206)
            throw downloadFailure(result.status);
        return bytes;
    };
}

DropFetcher::Head DropFetcher::headThroughDownload(Download download)
{
    return [download = std::move(download)](const Url& url, std::int64_t count) {
        const OwnedFile downloaded(download(url));
        ReadableFile file(downloaded.path());
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(std::max<std::int64_t>(count, 0)));
        std::size_t done = 0;
        while (done < bytes.size()) {
            const std::size_t got = file.read(std::span(bytes).subspan(done));
            if (got == 0)
                break;
            done += got;
        }
        bytes.resize(done);
        return bytes;
    };
}

}  // namespace rirazovar
