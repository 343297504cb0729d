#pragma once
// The show's request router: every request of the show page (the page and its scripts, the manifest,
// photos, detail tiles, 3-D models, videos in byte ranges, the map configuration) is answered from the
// request's path alone, for a project folder (project mode) or for a saved show package (package mode).
// There is no listener: the scheme handler of a web view carries requests and answers inside the
// process. One server is shared by all request threads of its handler; its fields never change.
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar {

class ShowServer {
public:
    // One answer: an HTTP status, its headers (names as written here) and its body. A ranged answer of a
    // video keeps its bytes in the file (span) until a transport asks for them, so that a request reads
    // only the bytes it asked for, and a transport that cuts ranges itself can hand on the file.
    struct Response {
        struct FileSpan {
            std::filesystem::path file;
            std::int64_t fileSize = 0;  // the file's length when the answer was made
            std::int64_t first = 0;
            std::int64_t length = 0;
            friend bool operator==(const FileSpan&, const FileSpan&) = default;
        };

        int status = 200;
        std::map<std::string, std::string> headers;
        std::vector<std::uint8_t> body;
        std::optional<FileSpan> span;

        // The body; for a ranged answer the span's bytes, read from the file now (fewer when the file
        // has shrunk since). Throws std::filesystem::filesystem_error when the file cannot be read.
        [[nodiscard]] std::vector<std::uint8_t> readBody() const;
    };

    // The policy of the show page, which loads the map service's scripts, styles, fonts and frames.
    static constexpr std::string_view showCSP =
        "default-src 'self'; frame-ancestors 'none'; "
        "script-src 'self' 'unsafe-inline' 'unsafe-eval' https://*.googleapis.com https://*.gstatic.com "
        "https://*.google.com blob:; "
        "img-src 'self' data: blob: https://*.googleapis.com https://*.gstatic.com https://*.google.com "
        "https://*.googleusercontent.com; "
        "connect-src 'self' https://*.googleapis.com https://*.gstatic.com https://*.google.com data: blob:; "
        "style-src 'self' 'unsafe-inline' https://fonts.googleapis.com; "
        "font-src 'self' https://fonts.gstatic.com; "
        "frame-src https://*.google.com; "
        "worker-src blob:; "
        "media-src 'self' blob:";
    // The policy of every other file served.
    static constexpr std::string_view assetCSP =
        "default-src 'self'; img-src 'self' data: blob:; media-src 'self' blob:; style-src 'self' 'unsafe-inline'; "
        "script-src 'self' 'unsafe-inline'; frame-ancestors 'none'; connect-src 'self'";
    // The most bytes the server reads to answer a file, by its kind. Each lies well above the largest
    // file of its kind the show makes, so only a foreign or damaged file meets it; a file above its
    // limit is answered 404, and no answer holds more. Videos are answered from the file in ranges.
    // A package's show.json.
    static constexpr std::int64_t maxShowBytes = 16 * 1024 * 1024;
    // A photo: a screen photo (JPEG within 2560 × 2560, 18.75 MiB as raw pixels), which a model also
    // carries, and a project's preview, tile or thumbnail (smaller still).
    static constexpr std::int64_t maxPhotoBytes = 32 * 1024 * 1024;
    // A detail tile: a JPEG of 256 × 256 or 512 × 512 (768 KiB as raw pixels).
    static constexpr std::int64_t maxTileBytes = 4 * 1024 * 1024;
    // The atlas: a JPEG of a cell of 96 × 96 for each of at most 1500 memories (40 MiB as raw pixels).
    static constexpr std::int64_t maxAtlasBytes = 64 * 1024 * 1024;
    // The mosaic surface: a PNG with alpha of the poster's preview, within 2400 × 2400 (22 MiB as raw
    // pixels).
    static constexpr std::int64_t maxMosaicBytes = 48 * 1024 * 1024;
    // The most pixels a picture of a kind may state in its header: twice those of the largest picture of
    // that kind the show makes. Bytes say little of pixels (a JPEG of one colour of 20000 × 20000 takes
    // 5 MB and 1.6 GB once decoded), and the page decodes every picture whole: a picture above its limit,
    // or one whose header states no size, is refused like a file above its bytes, before any pixel is
    // decoded.
    // A photo: a screen photo within 2560 × 2560; a project's preview, tile or thumbnail is smaller.
    static constexpr std::int64_t maxPhotoPixels = 2 * 2560 * 2560;
    // A detail tile: 512 × 512 at most.
    static constexpr std::int64_t maxTilePixels = 2 * 512 * 512;
    // The atlas: 39 × 39 cells of 96 × 96 hold the 1500 memories a mosaic has at most.
    static constexpr std::int64_t maxAtlasPixels = 2 * (39 * 96) * (39 * 96);
    // The mosaic surface: within 2400 × 2400.
    static constexpr std::int64_t maxMosaicPixels = 2 * 2400 * 2400;
    // The page and the show application's scripts, styles, data, textures and fonts.
    static constexpr std::int64_t maxWebBytes = 16 * 1024 * 1024;
    // The map key file of a project.
    static constexpr std::int64_t maxKeyFileBytes = 64 * 1024;

    // A project-mode server: the show of the project, built on demand; web is the show web application
    // folder, whose sibling "assets" holds the application's assets; library the Photos library folder.
    ShowServer(ProjectStore store, std::filesystem::path web, std::filesystem::path library);
    // A package-mode server: the show package, served read-only from its Contents.
    ShowServer(std::filesystem::path package, std::filesystem::path web);
    ShowServer(const ShowServer&) = delete;
    ShowServer& operator=(const ShowServer&) = delete;

    [[nodiscard]] const ProjectStore& store() const { return store_; }
    [[nodiscard]] const std::filesystem::path& web() const { return web_; }
    [[nodiscard]] const std::filesystem::path& library() const { return library_; }
    [[nodiscard]] const std::optional<std::filesystem::path>& package() const { return package_; }

    // The answer to one request: path is the URL's path still percent-encoded ("/" for an empty one),
    // range the request's Range header. Never throws: every failure is a 404 whose body names no cause,
    // but for the two answers that carry one (the manifest's 400, a video's 503). Safe to call from many
    // threads at once.
    [[nodiscard]] Response respond(std::string_view path, const std::optional<std::string>& range) const;

    // The content type of a file's extension (lower-cased); "application/octet-stream" for others.
    [[nodiscard]] static std::string contentType(const std::filesystem::path& file);
    [[nodiscard]] static const std::map<std::string, std::string, std::less<>>& contentTypes();
    // {"key": …}: the "key" of the key file when it has the form of a Google Maps key ("AIza" and 30 to
    // 50 letters, digits, "_" or "-"), else "" (also for a file above maxKeyFileBytes). Never throws.
    [[nodiscard]] static JSON googleConfig(const std::filesystem::path& file);
    // The ranged answer of a video file to a Range value (absent without one): 200 with the whole file,
    // 206 with the one range of the form "bytes=first-last" (either may be missing) that the file can
    // satisfy, or 416 with no body. Throws the file system's error when the file cannot be opened.
    [[nodiscard]] static Response byteRange(const std::filesystem::path& file, const std::optional<std::string>& header);

    // The bytes, first and last, that a Range value names in content of that size, by the rules of
    // byteRange; absent when they are not one satisfiable range of its form. A first number too long
    // for a signed 64-bit integer reads as no first number (a suffix range), a last one as an open end.
    [[nodiscard]] static std::optional<std::pair<std::int64_t, std::int64_t>> satisfiableRange(std::string_view header,
                                                                                                std::int64_t size);

    // The name between the first of the prefixes that the path begins with and the suffix it ends with;
    // absent when it ends without the suffix, begins with none of them, or nothing is left between.
    [[nodiscard]] static std::optional<std::string> routeID(std::string_view path, std::span<const std::string_view> prefixes,
                                                            std::string_view suffix);
    // The plain answer of a status: its English reason phrase as text.
    [[nodiscard]] static Response statusResponse(int status);
    // The value's show JSON text.
    [[nodiscard]] static Response jsonResponse(const JSON& value, int status);

private:
    [[nodiscard]] Response projectResponse(const std::string& path, const std::optional<std::string>& range) const;
    [[nodiscard]] Response packageResponse(const std::string& path, const std::optional<std::string>& range) const;
    [[nodiscard]] Response webAsset(std::string_view path) const;
    [[nodiscard]] std::optional<JSON> photo(std::string_view id) const;
    [[nodiscard]] std::optional<std::filesystem::path> packageFile(const std::string& path,
                                                                   std::optional<std::int64_t> maxBytes) const;
    // Runs the work with assets_ held; released however the work ends.
    template <typename Work>
    auto underLock(Work&& work) const
    {
        const std::lock_guard held(assets_);
        return work();
    }

    ProjectStore store_;
    std::filesystem::path web_;
    std::filesystem::path library_;
    std::optional<std::filesystem::path> package_;
    // Serialises the project-mode work that makes files in the data folder (the manifest, screen photos,
    // tiles, video copies); package mode never takes it.
    mutable std::mutex assets_;
};

}  // namespace rirazovar
