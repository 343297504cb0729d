#include "engine/shows/show_server.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <charconv>
#include <system_error>
#include <tuple>
#include <utility>

#include <fcntl.h>
#include <unistd.h>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/json_members.h"
#include "engine/core/utf8.h"
#include "engine/imaging/image_header.h"
#include "engine/selection/videos.h"
#include "engine/shows/photo_model.h"
#include "engine/shows/show_images.h"
#include "engine/shows/show_manifest.h"
#include "engine/shows/show_package.h"

namespace rirazovar {

namespace fs = std::filesystem;

namespace {

constexpr const char* nosniff = "nosniff";

// ---------------------------------------------------------------------------------------------------
// Paths of requests

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isWellFormedUTF8(std::string_view bytes)
{
    constexpr std::string_view replacement = "\xEF\xBF\xBD";
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t start = i;
        if (UTF8::decode(bytes, i) == UTF8::replacement && bytes.substr(start, replacement.size()) != replacement)
            return false;
    }
    return true;
}

// The path with its escapes decoded; absent for a malformed escape or bytes that are no UTF-8.
std::optional<std::string> percentDecoded(std::string_view path)
{
    std::string decoded;
    decoded.reserve(path.size());
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (path[i] != '%') {
            decoded += path[i];
            continue;
        }
        if (i + 2 >= path.size())
            return std::nullopt;
        const int high = hexValue(path[i + 1]);
        const int low = hexValue(path[i + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        decoded += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (!isWellFormedUTF8(decoded))
        return std::nullopt;
    return decoded;
}

// An escaped slash or NUL names nothing the show serves: the slash would split a name into folders,
// the NUL would cut a file name short.
bool hasForbiddenEscape(std::string_view path)
{
    for (std::size_t i = 0; i + 2 < path.size(); ++i) {
        if (path[i] != '%')
            continue;
        const std::string_view escape = path.substr(i + 1, 2);
        if (escape == "2F" || escape == "2f" || escape == "00")
            return true;
    }
    return false;
}

std::vector<std::string_view> splitAtSlashes(std::string_view text)
{
    std::vector<std::string_view> pieces;
    for (std::size_t start = 0;;) {
        const std::size_t slash = text.find('/', start);
        pieces.push_back(text.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start));
        if (slash == std::string_view::npos)
            return pieces;
        start = slash + 1;
    }
}

// A name a package file may carry: not empty, no "/", no "..", not hidden.
bool isValidName(std::string_view name)
{
    return !name.empty() && name.find('/') == std::string_view::npos && name.find("..") == std::string_view::npos &&
           name.front() != '.';
}

bool isHexadecimal(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return hexValue(c) >= 0; });
}

fs::path serverResolved(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    if (error)
        throw fs::filesystem_error("resolve", path, error);
    return result;
}

// The file a request names directly inside a folder: confined there, and after its links are resolved
// a child of the folder itself (never of a folder below it).
std::optional<fs::path> childOf(const fs::path& folder, const fs::path& root, std::string_view relative)
{
    const auto file = confinedRelativePath(root, relative);
    if (!file)
        return std::nullopt;
    fs::path found = serverResolved(*file);
    if (found.parent_path() != serverResolved(folder))
        return std::nullopt;
    return found;
}

// ---------------------------------------------------------------------------------------------------
// Answers

// Whether the picture's header states a size of at most maxPixels. Only the header is read.
bool withinPixels(std::span<const std::uint8_t> picture, std::int64_t maxPixels)
{
    const auto facts = ImageHeader::probe(picture);
    return facts && facts->width > 0 && facts->height > 0 && facts->width <= maxPixels / facts->height;
}

// The most a served file may hold: its bytes and, for a picture, the pixels its header states.
struct Limit {
    std::int64_t bytes;
    std::optional<std::int64_t> pixels;
};

const Limit webLimit{ShowServer::maxWebBytes, std::nullopt};
const Limit photoLimit{ShowServer::maxPhotoBytes, ShowServer::maxPhotoPixels};
const Limit tileLimit{ShowServer::maxTileBytes, ShowServer::maxTilePixels};
const Limit atlasLimit{ShowServer::maxAtlasBytes, ShowServer::maxAtlasPixels};
const Limit mosaicLimit{ShowServer::maxMosaicBytes, ShowServer::maxMosaicPixels};

// The file's bytes when it keeps within the limit; none otherwise.
std::optional<std::vector<std::uint8_t>> limitedContents(const fs::path& file, const Limit& limit)
{
    auto bytes = fileContentsUpTo(file, limit.bytes);
    if (!bytes || (limit.pixels && !withinPixels(*bytes, *limit.pixels)))
        return std::nullopt;
    return bytes;
}

// The whole file, with the policy given; 404 for nothing there, a folder, or a file above its limit.
ShowServer::Response fileResponse(const fs::path& file, std::string_view policy, const Limit& limit)
{
    std::error_code error;
    const fs::file_status status = fs::status(file, error);
    if (error || !fs::exists(status) || fs::is_directory(status))
        return ShowServer::statusResponse(404);
    auto body = limitedContents(file, limit);
    if (!body)
        return ShowServer::statusResponse(404);
    ShowServer::Response response;
    response.headers = {{"Content-Type", ShowServer::contentType(file)},
                        {"X-Content-Type-Options", nosniff},
                        {"Cache-Control", "no-cache"},
                        {"Content-Security-Policy", std::string(policy)}};
    response.body = std::move(*body);
    return response;
}

// The model of a photo; 404 for a photo above the photos' limit.
ShowServer::Response modelResponse(const fs::path& photo)
{
    const auto jpeg = limitedContents(photo, photoLimit);
    if (!jpeg)
        return ShowServer::statusResponse(404);
    ShowServer::Response response;
    response.headers = {{"Content-Type", "model/gltf-binary"},
                        {"Cache-Control", "private, max-age=3600"},
                        {"X-Content-Type-Options", nosniff}};
    response.body = ShowData::photoGLB(*jpeg);
    return response;
}

ShowServer::Response videoFailure()
{
    ShowServer::Response response;
    response.status = 503;
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
    const std::string_view text = "This video could not be prepared.";
    response.body.assign(text.begin(), text.end());
    return response;
}

ShowServer::Response showPage(const fs::path& web)
{
    return fileResponse(web / "show.html", ShowServer::showCSP, webLimit);
}

// ---------------------------------------------------------------------------------------------------
// Byte ranges

std::optional<std::int64_t> readInteger(std::string_view digits)
{
    std::int64_t value = 0;
    const auto result = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (digits.empty() || result.ec != std::errc() || result.ptr != digits.data() + digits.size())
        return std::nullopt;
    return value;
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The two digit runs of a whole "bytes=<digits>-<digits>"; absent for every other text.
std::optional<std::pair<std::string_view, std::string_view>> matchRange(std::string_view value)
{
    constexpr std::string_view unit = "bytes=";
    if (value.substr(0, unit.size()) != unit)
        return std::nullopt;
    value.remove_prefix(unit.size());
    const std::size_t dash = value.find('-');
    if (dash == std::string_view::npos)
        return std::nullopt;
    const std::string_view first = value.substr(0, dash);
    const std::string_view last = value.substr(dash + 1);
    if (!allDigits(first) || !allDigits(last))
        return std::nullopt;
    return std::pair{first, last};
}

ShowServer::Response unsatisfiable(std::int64_t size)
{
    ShowServer::Response response;
    response.status = 416;
    response.headers = {{"Content-Range", "bytes */" + std::to_string(size)}, {"Content-Length", "0"}};
    return response;
}

// A descriptor closed when it goes.
class Descriptor {
public:
    explicit Descriptor(const fs::path& path) : descriptor_(::open(path.c_str(), O_RDONLY | O_CLOEXEC))
    {
        if (descriptor_ < 0)
            throw fileSystemError("open", path, errno);
    }
    ~Descriptor() { ::close(descriptor_); }  // a failure to close a file only read loses nothing
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    [[nodiscard]] int get() const { return descriptor_; }

private:
    int descriptor_;
};

}  // namespace

// ---------------------------------------------------------------------------------------------------
// The server

ShowServer::ShowServer(ProjectStore store, fs::path web, fs::path library)
    : store_(std::move(store)), web_(std::move(web)), library_(std::move(library))
{
    if (!web_.has_filename())
        web_ = web_.parent_path();  // "…/web/" and "…/web" are one folder, whose parent holds the assets
}

ShowServer::ShowServer(fs::path package, fs::path web)
    : store_(package), web_(std::move(web)), library_(package), package_(std::move(package))
{
    if (!web_.has_filename())
        web_ = web_.parent_path();
}

std::vector<std::uint8_t> ShowServer::Response::readBody() const
{
    if (!span)
        return body;
    const Descriptor file(span->file);
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(span->length));
    std::size_t filled = 0;
    while (filled < bytes.size()) {
        const ssize_t count = ::pread(file.get(), bytes.data() + filled, bytes.size() - filled,
                                      static_cast<off_t>(span->first + static_cast<std::int64_t>(filled)));
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0)
            throw fileSystemError("read", span->file, errno);
        if (count == 0)
            break;  // the end of a file that has shrunk
        filled += static_cast<std::size_t>(count);
    }
    bytes.resize(filled);
    return bytes;
}

const std::map<std::string, std::string, std::less<>>& ShowServer::contentTypes()
{
    static const std::map<std::string, std::string, std::less<>> table{
        {"html", "text/html; charset=utf-8"},
        {"js", "text/javascript; charset=utf-8"},
        {"css", "text/css; charset=utf-8"},
        {"json", "application/json"},
        {"bin", "application/octet-stream"},
        {"jpg", "image/jpeg"},
        {"png", "image/png"},
        {"pdf", "application/pdf"},
        {"mp4", "video/mp4"},
        {"glb", "model/gltf-binary"},
        {"svg", "image/svg+xml"},
        {"ttf", "font/ttf"},
    };
    return table;
}

std::string ShowServer::contentType(const fs::path& file)
{
    std::string extension = file.extension().string();
    if (!extension.empty())
        extension.erase(0, 1);
    const auto found = contentTypes().find(UTF8::asciiLowercased(extension));
    return found != contentTypes().end() ? found->second : "application/octet-stream";
}

JSON ShowServer::googleConfig(const fs::path& file)
{
    std::string key;
    try {
        const auto bytes = fileContentsUpTo(file, maxKeyFileBytes);
        const auto text = bytes ? stringMember(JSON::parse(*bytes), "key") : std::nullopt;
        constexpr std::string_view prefix = "AIza";
        const auto keyCharacter = [](char c) {
            return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
        };
        if (text && text->size() >= prefix.size() + 30 && text->size() <= prefix.size() + 50 &&
            text->compare(0, prefix.size(), prefix) == 0 &&
            std::all_of(text->begin() + prefix.size(), text->end(), keyCharacter))
            key = *text;
    } catch (const std::exception&) {
        // No file, an unreadable one or no JSON: the map runs without a key.
    }
    return JSON::object({{"key", key}});
}

std::optional<std::pair<std::int64_t, std::int64_t>> ShowServer::satisfiableRange(std::string_view header, std::int64_t size)
{
    const auto range = matchRange(header);
    if (!range || (range->first.empty() && range->second.empty()))
        return std::nullopt;
    const auto start = readInteger(range->first);
    const auto end = readInteger(range->second);
    std::int64_t first = 0;
    std::int64_t last = size - 1;
    if (!start) {
        // A suffix: the last n bytes, all of them when n does not read (too long for 64 bits). A first
        // byte too long to read counts as no first byte.
        first = end ? std::max<std::int64_t>(0, size - *end) : 0;
    } else {
        first = *start;
        if (end)
            last = std::min(*end, size - 1);
    }
    if (last < first || first >= size)
        return std::nullopt;
    return std::pair{first, last};
}

ShowServer::Response ShowServer::byteRange(const fs::path& file, const std::optional<std::string>& header)
{
    const std::int64_t size = ReadableFile(file).size();
    std::int64_t first = 0;
    std::int64_t last = size - 1;
    if (header) {
        const auto range = satisfiableRange(*header, size);
        if (!range)
            return unsatisfiable(size);
        std::tie(first, last) = *range;
    }

    Response response;
    response.status = header ? 206 : 200;
    const std::int64_t length = std::max<std::int64_t>(0, last - first + 1);
    response.span = Response::FileSpan{file, size, first, length};
    response.headers = {{"Content-Type", "video/mp4"},
                        {"Accept-Ranges", "bytes"},
                        {"Content-Length", std::to_string(length)},
                        {"X-Content-Type-Options", nosniff}};
    if (header)
        response.headers["Content-Range"] =
            "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size);
    return response;
}

std::optional<std::string> ShowServer::routeID(std::string_view path, std::span<const std::string_view> prefixes,
                                               std::string_view suffix)
{
    if (path.size() < suffix.size() || path.substr(path.size() - suffix.size()) != suffix)
        return std::nullopt;
    for (const std::string_view prefix : prefixes) {
        if (path.substr(0, prefix.size()) != prefix)
            continue;
        const std::size_t end = std::max(prefix.size(), path.size() - suffix.size());
        std::string name(path.substr(prefix.size(), end - prefix.size()));
        if (name.empty())
            return std::nullopt;
        return name;
    }
    return std::nullopt;
}

ShowServer::Response ShowServer::statusResponse(int status)
{
    static const std::map<int, std::string_view> phrases{
        {200, "No Error"},   {206, "Partial Content"}, {400, "Bad Request"},
        {403, "Forbidden"},  {404, "Not Found"},       {416, "Requested Range Not Satisfiable"},
        {500, "Internal Server Error"},                {503, "Service Unavailable"},
    };
    std::string_view phrase;
    if (const auto found = phrases.find(status); found != phrases.end())
        phrase = found->second;
    else
        phrase = status >= 500 ? "Server Error" : status >= 400 ? "Client Error" : status >= 300 ? "Redirected"
                                                                  : status >= 200 ? "Success"
                                                                                  : "Informational";
    Response response;
    response.status = status;
    response.headers = {{"Content-Type", "text/plain; charset=utf-8"}, {"X-Content-Type-Options", nosniff}};
    response.body.assign(phrase.begin(), phrase.end());
    return response;
}

ShowServer::Response ShowServer::jsonResponse(const JSON& value, int status)
{
    Response response;
    response.status = status;
    response.headers = {{"Content-Type", "application/json"}, {"Cache-Control", "no-store"}, {"X-Content-Type-Options", nosniff}};
    const std::string text = value.pythonDumpsText();
    response.body.assign(text.begin(), text.end());
    return response;
}

ShowServer::Response ShowServer::respond(std::string_view path, const std::optional<std::string>& range) const
{
    try {
        const auto decoded = percentDecoded(path);
        if (!decoded || hasForbiddenEscape(path) || decoded->find('\0') != std::string::npos)
            return statusResponse(404);
        return package_ ? packageResponse(*decoded, range) : projectResponse(*decoded, range);
    } catch (...) {
        // The cause of a failed route never reaches the page.
        return statusResponse(404);
    }
}

// ---------------------------------------------------------------------------------------------------
// Routes

namespace {

constexpr std::array<std::string_view, 2> modelPrefixes{"/api/show/billboard/", "/api/show/pontoon/"};
constexpr std::array<std::string_view, 1> videoPrefix{"/api/show/video/"};
constexpr std::array<std::string_view, 1> photoPrefix{"/api/show/photo/"};
constexpr std::array<std::string_view, 1> tilePrefix{"/api/show/tile/"};
constexpr std::array<std::string_view, 1> mosaicPrefix{"/data/show/mosaic-"};
constexpr std::array<std::string_view, 1> previewPrefix{"/data/previews/"};

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

// A tile's rest "<id>/<level>": the id and the level, when the level is one the show draws.
std::optional<std::pair<std::string, std::int64_t>> tileRequest(const std::string& rest)
{
    const auto pieces = splitAtSlashes(rest);
    if (pieces.size() != 2 || (pieces[1] != "256" && pieces[1] != "512"))
        return std::nullopt;
    return std::pair{std::string(pieces[0]), pieces[1] == "256" ? std::int64_t{256} : std::int64_t{512}};
}

}  // namespace

std::optional<JSON> ShowServer::photo(std::string_view id) const
{
    const JSON manifest = store_.loadManifest();
    for (const JSON& record : arrayMember(manifest, "photos")) {
        const JSON* recordID = record.find("id");
        if (recordID != nullptr && recordID->asStringView() == id)
            return record;
    }
    return std::nullopt;
}

std::optional<fs::path> ShowServer::packageFile(const std::string& path, std::optional<std::int64_t> maxBytes) const
{
    return ShowPackage::file(*package_, path, maxBytes);
}

ShowServer::Response ShowServer::webAsset(std::string_view path) const
{
    const std::string_view rest = path.substr(5);
    static constexpr std::array<std::string_view, 7> served{".js", ".css", ".jpg", ".json", ".bin", ".svg", ".ttf"};
    const std::string extension = fs::path(std::string(rest)).extension().string();
    if (std::find(served.begin(), served.end(), extension) == served.end())
        return statusResponse(404);
    const auto file = confinedRelativePath(web_, rest);
    if (!file)
        return statusResponse(404);

    std::error_code error;
    if (startsWith(rest, "fonts/") && !fs::exists(*file, error)) {
        // The application's own fonts lie in the assets beside the web folder.
        const fs::path fonts = web_.parent_path() / "assets" / "fonts";
        const auto font = confinedPath(fonts, file->filename().string());
        if (!font || font->extension() != ".ttf")
            return statusResponse(404);
        const fs::path found = serverResolved(*font);
        if (found.parent_path() != serverResolved(fonts) || found.extension() != ".ttf")
            return statusResponse(404);
        return fileResponse(found, assetCSP, webLimit);
    }
    return fileResponse(*file, assetCSP, webLimit);
}

ShowServer::Response ShowServer::projectResponse(const std::string& path, const std::optional<std::string>& range) const
{
    if (path == "/show" || path == "/show/")
        return showPage(web_);
    if (path == "/api/show/google-config") {
        fs::path keyFile;
        try {
            keyFile = store_.data() / "google-maps.json";
        } catch (const EngineError&) {
            return jsonResponse(googleConfig(fs::path()), 200);  // a data folder out of the project holds no key
        }
        return jsonResponse(googleConfig(keyFile), 200);
    }
    if (path == "/api/show") {
        try {
            const JSON show = underLock([&] {
                const JSON manifest = store_.loadManifest();
                const JSON layout = store_.currentLayout();
                return ShowData::manifest(manifest, layout, store_, library_, web_.parent_path() / "assets");
            });
            return jsonResponse(show, 200);
        } catch (const EngineError& error) {
            return jsonResponse(JSON::object({{"error", error.message}}), 400);
        }
    }
    if (const auto id = routeID(path, modelPrefixes, ".glb")) {
        const JSON layout = store_.currentLayout();
        const auto tiles = arrayMember(layout, "tiles");
        const bool placed = std::any_of(tiles.begin(), tiles.end(), [&](const JSON& tile) {
            const JSON* tileID = tile.find("id");
            return tileID != nullptr && tileID->asStringView() == *id;
        });
        if (!placed)
            return statusResponse(404);
        const auto record = photo(*id);
        if (!record)
            return statusResponse(404);
        const fs::path data = store_.data();
        const fs::path screen = underLock([&] { return ShowData::screenPhoto(*record, data); });
        return modelResponse(screen);
    }
    if (const auto name = routeID(path, videoPrefix, ".mp4")) {
        const fs::path data = store_.data();
        fs::path copy;
        try {
            copy = underLock([&] { return Videos::screenVideo(*name, data); });
        } catch (const EngineError& error) {
            if (error.message == "Unknown video.")
                throw;
            return videoFailure();
        }
        return byteRange(copy, range);
    }
    if (const auto id = routeID(path, photoPrefix, ".jpg")) {
        const auto record = photo(*id);
        if (!record)
            return statusResponse(404);
        const fs::path data = store_.data();
        return fileResponse(underLock([&] { return ShowData::screenPhoto(*record, data); }), assetCSP, photoLimit);
    }
    if (const auto rest = routeID(path, tilePrefix, ".jpg")) {
        const auto tile = tileRequest(*rest);
        if (!tile)
            return statusResponse(404);
        const auto record = photo(tile->first);
        if (!record)
            return statusResponse(404);
        const fs::path data = store_.data();
        return fileResponse(underLock([&] { return ShowData::surfaceTile(*record, tile->second, data); }), assetCSP,
                            tileLimit);
    }
    if (startsWith(path, "/web/"))
        return webAsset(path);
    if (startsWith(path, "/data/show/")) {
        const fs::path data = store_.data();
        const auto file = childOf(data / "show", data / "show", std::string_view(path).substr(11));
        if (!file)
            return statusResponse(404);
        const std::string name = file->filename().string();
        const bool atlas = startsWith(name, "atlas-") && file->extension() == ".jpg";
        const bool mosaic = startsWith(name, "mosaic-") && file->extension() == ".png";
        if (atlas)
            return fileResponse(*file, assetCSP, atlasLimit);
        return mosaic ? fileResponse(*file, assetCSP, mosaicLimit) : statusResponse(404);
    }
    for (const std::string_view folder : {"thumbs", "previews", "tiles"}) {
        if (!startsWith(path, "/data/") || !startsWith(std::string_view(path).substr(6), folder) ||
            std::string_view(path).substr(6 + folder.size(), 1) != "/")
            continue;
        const fs::path data = store_.data();
        const auto file = childOf(data / std::string(folder), data, std::string_view(path).substr(6));
        if (!file || file->extension() != ".jpg")
            return statusResponse(404);
        return fileResponse(*file, assetCSP, photoLimit);
    }
    return statusResponse(404);
}

ShowServer::Response ShowServer::packageResponse(const std::string& path, const std::optional<std::string>& range) const
{
    if (path == "/show" || path == "/show/")
        return showPage(web_);
    if (path == "/api/show/google-config")
        return jsonResponse(JSON::object({{"key", ""}}), 200);
    if (path == "/api/show") {
        auto document = ShowPackage::showDocument(*package_, maxShowBytes);
        if (!document)
            return statusResponse(404);
        Response response = jsonResponse(JSON(), 200);
        response.body = std::move(*document);  // the stored text, byte for byte, when its texts may be shown
        return response;
    }
    // A name that is not valid, or a file the package lacks, leaves the path to the later rows, none of
    // which takes it.
    if (const auto name = routeID(path, modelPrefixes, ".glb"); name && isValidName(*name)) {
        if (const auto file = packageFile("photos/" + *name + ".jpg", maxPhotoBytes))
            return modelResponse(*file);
    }
    if (const auto name = routeID(path, videoPrefix, ".mp4"); name && isValidName(*name)) {
        if (const auto file = packageFile("videos/" + *name + ".mp4", std::nullopt)) {
            std::error_code error;
            if (!fs::exists(*file, error))
                return statusResponse(404);
            return byteRange(*file, range);
        }
    }
    if (const auto name = routeID(path, photoPrefix, ".jpg"); name && isValidName(*name)) {
        if (const auto file = packageFile("photos/" + *name + ".jpg", maxPhotoBytes))
            return fileResponse(*file, assetCSP, photoLimit);
    }
    if (const auto rest = routeID(path, tilePrefix, ".jpg")) {
        const auto tile = tileRequest(*rest);
        if (!tile)
            return statusResponse(404);
        const std::string name = tile->first + "-" + std::to_string(tile->second);
        if (!isValidName(name))
            return statusResponse(404);
        const auto file = packageFile("detail/" + name + ".jpg", maxTileBytes);
        return file ? fileResponse(*file, assetCSP, tileLimit) : statusResponse(404);
    }
    if (startsWith(path, "/web/"))
        return webAsset(path);
    // The package holds one mosaic and one atlas: the rest of their paths only selects the route.
    if (const auto digits = routeID(path, mosaicPrefix, ".png"); digits && isHexadecimal(*digits)) {
        if (const auto file = packageFile("mosaic.png", maxMosaicBytes))
            return fileResponse(*file, assetCSP, mosaicLimit);
    }
    if (startsWith(path, "/data/show/atlas-") && endsWith(path, ".jpg")) {
        const auto file = packageFile("atlas.jpg", maxAtlasBytes);
        return file ? fileResponse(*file, assetCSP, atlasLimit) : statusResponse(404);
    }
    if (const auto name = routeID(path, previewPrefix, ".jpg"); name && isValidName(*name)) {
        const auto file = packageFile("previews/" + *name + ".jpg", maxPhotoBytes);
        return file ? fileResponse(*file, assetCSP, photoLimit) : statusResponse(404);
    }
    return statusResponse(404);
}

}  // namespace rirazovar
