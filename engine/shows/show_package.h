#pragma once
// The show package: a folder "<name>.plendeck" that holds one project's show whole (its manifest in
// Contents/show.json, Contents/info.json, the atlas, the mosaic surface, the screen photos, detail
// tiles, previews and video copies), so that the player plays it without the project or the Photos
// library. This is its format, its reading side (how a file inside a package is reached, and which
// packages this version can play) and its writing: a project's show exported as a package.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/json.h"
#include "engine/project/project_store.h"

namespace rirazovar::ShowPackage {

// The extension of package folders, and the "format" of their info.json.
inline constexpr std::string_view fileExtension = "plendeck";
// The version written into info.json, and the newest that info() accepts.
inline constexpr std::int64_t version = 1;
// The largest info.json that info() reads.
inline constexpr std::int64_t maxInfoBytes = 65'536;

// package/Contents, where every file of a package lies.
[[nodiscard]] std::filesystem::path contents(const std::filesystem::path& package);

// The regular file at a relative path inside the package's Contents, or absent: the package, its
// Contents and the file are resolved with their links, and Contents must lie inside the package and the
// file inside Contents, so a link or ".." that leads out gives nothing; so do a folder, a missing file, a
// path of anything but plain names, and a file larger than maxBytes (when given). Never throws.
[[nodiscard]] std::optional<std::filesystem::path> file(const std::filesystem::path& package, std::string_view path,
                                                        std::optional<std::int64_t> maxBytes = std::nullopt);

// The package's info.json, whole, when this version can play the package: the file is at most
// maxInfoBytes, parses, has the "format" "plendeck" (exactly) and no "version" that reads as a whole
// number above version (a missing "version", a text, a fraction or a number beyond 64 bits is accepted).
// Absent otherwise. Its texts (the title among them) come as texts to be shown (shownText): a package
// is someone else's file, and control characters or bidirectional overrides in its title would reach
// the window's title bar. Never throws.
[[nodiscard]] std::optional<JSON> info(const std::filesystem::path& package);

// The package's show.json as the show page is to read it, when the file is at most maxBytes and parses:
// the stored bytes, unchanged, when every text in it may be shown as it is; else the same text with
// each text, keys apart, made a text to be shown (shownText), so that the page reads the document's
// values with those texts cleaned. Absent otherwise: a document this reader cannot read, it cannot clean
// either. Holds a small multiple of the file's size, whatever the document holds. Never throws.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> showDocument(const std::filesystem::path& package,
                                                                     std::int64_t maxBytes);

// True for a show package of any version: a folder whose Contents/info.json has the format "plendeck".
[[nodiscard]] bool isPackage(const std::filesystem::path& path);

// --- Writing ---

// The ids of the photos an export left out, shared by its photo jobs.
class ExportFailures {
public:
    void insert(std::string id);
    [[nodiscard]] std::set<std::string> ids() const;

private:
    mutable std::mutex lock_;
    std::set<std::string> set_;
};

// How many photos an export has finished, left-out ones included, shared by its photo jobs.
class ExportCounter {
public:
    // The count after adding one.
    [[nodiscard]] std::int64_t raise();

private:
    std::mutex lock_;
    std::int64_t value_ = 0;
};

// (done, total) photos; called from the export's worker threads, possibly at once and out of order.
using ExportProgress = std::function<void(std::int64_t done, std::int64_t total)>;
// What builds the show manifest from the project's manifest and current layout: the show's own builder
// unless a test stands in.
using ManifestMaker = std::function<JSON(const JSON& manifest, const JSON& layout, const ProjectStore& store,
                                         const std::filesystem::path& library,
                                         const std::optional<std::filesystem::path>& assets)>;

// Writes the show of the project at store as a package at `to` and returns the info written into its
// info.json. library and assets go to the show manifest's builder; appVersion becomes "made_by".
//
// The package is assembled in a hidden folder beside `to` (".<name>.partial-<UUID>"), which goes again
// on every exit, and takes the place of `to` in one step at the end: an earlier package stays whole
// until then, and a failed move keeps it. `to` must be absent or a show package (isPackage): anything
// else is refused with EngineError "Only an earlier show package can be replaced here." before anything
// is written. The show manifest's "atlas" and "mosaic_surface" must be paths "/data/…" that stay inside
// the project's data folder: EngineError "The show has no atlas." or "The mosaic could not be read"
// otherwise.
//
// Each photo of the show is packaged once (its screen photo, both detail tiles, its preview when the
// project has one) by jobs spread over all cores; a photo that cannot be made or copied, or whose id
// names no plain file, is left out of show.json and counted in "skipped"; a video without a show copy
// is left out. Throws the errors of reading the project and building the manifest (nothing written),
// EngineError "The show has no atlas.", and the file system's errors.
[[nodiscard]] JSON exportPackage(const ProjectStore& store, const std::filesystem::path& library,
                                 std::string_view appVersion, const std::filesystem::path& to,
                                 const std::optional<std::filesystem::path>& assets, const ExportProgress& progress,
                                 const ManifestMaker& makeManifest = {});

}  // namespace rirazovar::ShowPackage
