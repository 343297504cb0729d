#include "engine/shows/show_package.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <system_error>
#include <vector>

#include <tbb/parallel_for.h>

#include "engine/core/confined_path.h"
#include "engine/core/engine_error.h"
#include "engine/core/file_contents.h"
#include "engine/core/file_replacement.h"
#include "engine/core/iso_timestamp.h"
#include "engine/core/json_members.h"
#include "engine/core/json_scan.h"
#include "engine/core/localization.h"
#include "engine/core/random_key.h"
#include "engine/core/stored_name.h"
#include "engine/selection/videos.h"
#include "engine/shows/show_images.h"
#include "engine/shows/show_manifest.h"

namespace rirazovar::ShowPackage {

namespace fs = std::filesystem;

namespace {

// The path with "." and ".." taken out and every link resolved (the missing rest as written); absent
// when the file system cannot say.
std::optional<fs::path> resolved(const fs::path& path)
{
    std::error_code error;
    fs::path result = fs::weakly_canonical(path, error);
    if (error)
        return std::nullopt;
    return result;
}

// True when inner lies strictly below outer: outer's path followed by "/" begins inner's.
bool liesBelow(const fs::path& inner, const fs::path& outer)
{
    const std::string& text = inner.native();
    std::string prefix = outer.native();
    if (prefix.empty() || prefix.back() != '/')
        prefix += '/';
    return text.size() > prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

fs::path contents(const fs::path& package) { return package / "Contents"; }

std::optional<fs::path> file(const fs::path& package, std::string_view path, std::optional<std::int64_t> maxBytes)
{
    const auto root = resolved(package);
    if (!root)
        return std::nullopt;
    const auto folder = resolved(*root / "Contents");
    if (!folder || !liesBelow(*folder, *root))
        return std::nullopt;
    // Names from a request: plain components only, and the result stays inside Contents with its links.
    if (!confinedRelativePath(*folder, path))
        return std::nullopt;
    const auto found = resolved(*folder / fs::path(std::string(path)));
    if (!found || !liesBelow(*found, *folder))
        return std::nullopt;

    std::error_code error;
    const fs::file_status status = fs::status(*found, error);
    if (error || !fs::is_regular_file(status))
        return std::nullopt;
    if (maxBytes) {
        const std::uintmax_t size = fs::file_size(*found, error);
        if (error || size > static_cast<std::uintmax_t>(*maxBytes))
            return std::nullopt;
    }
    return found;
}

namespace {

// The info.json of a show package of any version; absent for anything else.
std::optional<JSON> anyVersionInfo(const fs::path& package)
{
    const auto found = file(package, "info.json", maxInfoBytes);
    if (!found)
        return std::nullopt;
    JSON document;
    try {
        // Read no further than the limit, also when the file grew since it was measured.
        const auto bytes = fileContentsUpTo(*found, maxInfoBytes);
        if (!bytes)
            return std::nullopt;
        document = JSON::parse(*bytes);
    } catch (const std::exception&) {
        return std::nullopt;  // unreadable or no JSON: no package
    }
    if (stringMember(document, "format") != fileExtension)
        return std::nullopt;
    return document;
}

}  // namespace

namespace {

// Whether this version plays a package of the stated "version": one that does not read as a whole
// number of 64 bits (missing, a text, 1.5, 99999999999999999999999999) says nothing and is played; a
// whole number must be at most version.
bool playsVersion(const JSON* stated)
{
    const auto whole = stated != nullptr ? stated->asInt() : std::nullopt;
    return !whole || *whole <= version;
}

// The document with every text in it, keys apart, made a text to be shown.
JSON withShownTexts(const JSON& value)
{
    switch (value.kind()) {
    case JSON::Kind::string:
        return JSON(shownText(*value.asStringView()));
    case JSON::Kind::array: {
        JSON::Array elements;
        elements.reserve(value.asArray()->size());
        for (const JSON& element : *value.asArray())
            elements.push_back(withShownTexts(element));
        return JSON(std::move(elements));
    }
    case JSON::Kind::object: {
        JSON::Object members;
        members.reserve(value.asObject()->size());
        for (const auto& [key, member] : *value.asObject())
            members.emplace_back(key, withShownTexts(member));
        return JSON(std::move(members));
    }
    default:
        return value;
    }
}

}  // namespace

std::optional<JSON> info(const fs::path& package)
{
    const auto document = anyVersionInfo(package);
    if (!document || !playsVersion(document->find("version")))
        return std::nullopt;
    return withShownTexts(*document);
}

namespace {

// A string of the text that the show page's reader would read as something other than the text our
// reader decodes, or would refuse: one written with an escape (a signed "\u+041", a lone surrogate),
// with bytes that are no UTF-8, or with a raw control character. A string written as its own text,
// byte for byte, reads the same in both.
bool writtenOtherwise(std::string_view text, const JSONString& string)
{
    const std::string_view written = text.substr(string.offset + 1, string.length - 2);
    if (written != string.text)
        return true;
    return std::any_of(written.begin(), written.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

// The show text with every value string made a text to be shown, given piece by piece to emit. The
// text stays as it is around the strings; each string that changes, and each the page would read
// otherwise than it was decoded (keys included, whose texts stay), is written anew from its decoded text
// in the show JSON text's quoting. So the page reads the values that reading the whole document and
// writing it again would give; a show.json in that text form comes out as that writing would give it.
// True when some value string was cleaned.
template <typename Emit>
bool emitShownStrings(std::string_view text, Emit emit)
{
    std::size_t copied = 0;
    std::string written;
    bool cleaned = false;
    scanJSON(text, [&](const JSONString& string) {
        const bool clean = string.key || isShownText(string.text);
        cleaned = cleaned || !clean;
        if (clean && !writtenOtherwise(text, string))
            return;
        emit(text.substr(copied, string.offset - copied));
        written.clear();
        if (clean)
            JSON::appendQuoted(string.text, written, true);
        else
            JSON::appendQuoted(shownText(string.text), written, true);
        emit(std::string_view(written));
        copied = string.offset + string.length;
    });
    emit(text.substr(copied));
    return cleaned;
}

}  // namespace

std::optional<std::vector<std::uint8_t>> showDocument(const fs::path& package, std::int64_t maxBytes)
{
    const auto found = file(package, "show.json", maxBytes);
    if (!found)
        return std::nullopt;
    try {
        // Read no further than the limit, also when the file grew since it was measured.
        auto bytes = fileContentsUpTo(*found, maxBytes);
        if (!bytes)
            return std::nullopt;
        // The document is scanned, never built: its value would take many times the bytes of a file
        // from outside. The first scan refuses what the reader refuses, finds whether any value string
        // needs cleaning and measures the cleaned text, so that a text that grows (escapes are longer
        // than the bytes they stand for) is written into one buffer of its size, never a doubled one.
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        std::size_t size = 0;
        if (!emitShownStrings(text, [&](std::string_view piece) { size += piece.size(); }))
            return bytes;
        std::vector<std::uint8_t> shown;
        shown.reserve(size);
        emitShownStrings(text, [&](std::string_view piece) { shown.insert(shown.end(), piece.begin(), piece.end()); });
        return shown;
    } catch (const std::exception&) {
        return std::nullopt;  // unreadable or no JSON: nothing the page may read
    }
}

bool isPackage(const fs::path& path) { return anyVersionInfo(path).has_value(); }

// --- Writing ---

void ExportFailures::insert(std::string id)
{
    const std::lock_guard guard(lock_);
    set_.insert(std::move(id));
}

std::set<std::string> ExportFailures::ids() const
{
    const std::lock_guard guard(lock_);
    return set_;
}

std::int64_t ExportCounter::raise()
{
    const std::lock_guard guard(lock_);
    return ++value_;
}

namespace {

// The temporary folder of an export, removed (with whatever it then holds) when the export ends. After
// a successful move it holds the earlier package, if there was one.
class PartialFolder {
public:
    explicit PartialFolder(fs::path path) : path_(std::move(path)) {}
    ~PartialFolder()
    {
        // Nothing to report: a folder that cannot be removed is left behind, hidden.
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    PartialFolder(const PartialFolder&) = delete;
    PartialFolder& operator=(const PartialFolder&) = delete;

    [[nodiscard]] const fs::path& path() const { return path_; }

private:
    fs::path path_;
};

// The id text of a photo or video entry: its string "id", else the empty text.
std::string entryID(const JSON& entry) { return stringMember(entry, "id").value_or(std::string()); }

// The file under the data folder that a show manifest path ("/data/<relative path>") names, confined to
// the data folder so that no path of the manifest copies a file from elsewhere into the package; absent
// for a path of another form, one that leaves the folder, and an absent path.
std::optional<fs::path> dataFile(const fs::path& data, const std::optional<std::string>& path)
{
    constexpr std::string_view prefix = "/data/";
    if (!path || !path->starts_with(prefix))
        return std::nullopt;
    return confinedRelativePath(data, std::string_view(*path).substr(prefix.size()));
}

// Copies a file to a destination that must not exist yet.
void copyNew(const fs::path& from, const fs::path& to) { fs::copy_file(from, to, fs::copy_options::none); }

// folder/<id><suffix> when the id names one plain file there; throws what the job counts as a failure.
fs::path packagedFile(const fs::path& folder, const std::string& id, std::string_view suffix)
{
    auto path = confinedPath(folder, id + std::string(suffix));
    if (!path)
        throw EngineError(localized("No local image is available for this memory."));
    return std::move(*path);
}

// Puts the finished folder at the destination in one step: exchanged with an earlier package, which
// then lies at the temporary path, or moved where nothing is.
void moveIntoPlace(const fs::path& partial, const fs::path& to, bool replacing)
{
    const unsigned flags = replacing ? RENAME_EXCHANGE : RENAME_NOREPLACE;
    if (renameat2(AT_FDCWD, partial.c_str(), AT_FDCWD, to.c_str(), flags) != 0)
        throw fileSystemError("The show package could not be moved into place", to, errno);
}

}  // namespace

JSON exportPackage(const ProjectStore& store, const fs::path& library, std::string_view appVersion, const fs::path& to,
                   const std::optional<fs::path>& assets, const ExportProgress& progress,
                   const ManifestMaker& makeManifest)
{
    const JSON manifest = store.loadManifest();
    const JSON layout = store.currentLayout();
    JSON show = makeManifest ? makeManifest(manifest, layout, store, library, assets)
                             : ShowData::manifest(manifest, layout, store, library, assets);

    // Only an earlier package may be replaced: the move below would take the place of any folder.
    std::error_code error;
    const fs::file_status present = fs::symlink_status(to, error);
    const bool replacing = fs::exists(present);
    if (replacing && !isPackage(to))
        throw EngineError(localized("Only an earlier show package can be replaced here."));

    const PartialFolder partial(to.parent_path() / ("." + to.filename().string() + ".partial-" + randomUUID()));
    const fs::path contents = ShowPackage::contents(partial.path());
    const fs::path photos = contents / "photos", detail = contents / "detail", previews = contents / "previews",
                   videos = contents / "videos";
    for (const fs::path& folder : {photos, detail, previews, videos})
        fs::create_directories(folder);

    const fs::path data = store.root() / "data";
    const auto atlas = dataFile(data, stringMember(show, "atlas"));
    if (!atlas)
        throw EngineError(localized("The show has no atlas."));
    copyNew(*atlas, contents / "atlas.jpg");
    if (const auto surface = stringMember(show, "mosaic_surface")) {
        const auto file = dataFile(data, surface);
        if (!file)
            throw EngineError(localized("The mosaic could not be read"));
        copyNew(*file, contents / "mosaic.png");
    }

    // The photos to package: the project's record of each id the show names, each id once (the show
    // lists a photo once per tile, and a second job would meet the first one's files).
    std::map<std::string, const JSON*> records;
    for (const JSON& record : arrayMember(manifest, "photos"))
        records.try_emplace(entryID(record), &record);
    std::vector<const JSON*> chosen;
    std::set<std::string> seen;
    for (const JSON& entry : arrayMember(show, "photos")) {
        const auto id = stringMember(entry, "id");
        if (!id)
            continue;
        const auto record = records.find(*id);
        if (record != records.end() && seen.insert(*id).second)
            chosen.push_back(record->second);
    }

    ExportFailures failures;
    ExportCounter counter;
    const auto total = static_cast<std::int64_t>(chosen.size());
    tbb::parallel_for(std::size_t{0}, chosen.size(), [&](std::size_t index) {
        const JSON& photo = *chosen[index];
        const std::string id = entryID(photo);
        try {
            copyNew(ShowData::screenPhoto(photo, data), packagedFile(photos, id, ".jpg"));
            for (const std::int64_t level : {256, 512})
                copyNew(ShowData::surfaceTile(photo, level, data),
                        packagedFile(detail, id, "-" + std::to_string(level) + ".jpg"));
            if (const auto preview = confinedPath(data / "previews", id + ".jpg"); preview && fs::exists(*preview))
                copyNew(*preview, packagedFile(previews, id, ".jpg"));
        } catch (const std::exception&) {
            // The photo is left out and counted; the caller shows the count, not each reason.
            failures.insert(id);
        }
        const std::int64_t done = counter.raise();
        if (progress)
            progress(done, total);
    });

    const std::set<std::string> skipped = failures.ids();
    if (!skipped.empty()) {
        JSON::Array kept;
        for (const JSON& entry : arrayMember(show, "photos"))
            if (!skipped.contains(entryID(entry)))
                kept.push_back(entry);
        show.set("photos", JSON(std::move(kept)));
    }

    JSON::Array keptVideos;
    for (const JSON& entry : arrayMember(show, "videos")) {
        const auto id = stringMember(entry, "id");
        if (!id)
            continue;
        const auto target = confinedPath(videos, *id + ".mp4");
        if (!target)
            continue;
        fs::path copy;
        try {
            copy = Videos::screenVideo(*id, data);
        } catch (const std::exception&) {
            continue;  // no show copy: the video is left out, as the show page would miss it too
        }
        copyNew(copy, *target);
        keptVideos.push_back(entry);
    }
    const auto videoCount = static_cast<std::int64_t>(keptVideos.size());
    show.set("videos", JSON(std::move(keptVideos)));

    replaceFile(contents / "show.json", show.pythonDumpsText());

    const JSON* title = show.find("title");
    const JSON info = JSON::object({
        {"format", std::string(fileExtension)},
        {"version", JSON::fromInt(version)},
        {"title", title ? *title : JSON("")},
        {"memories", JSON::fromInt(static_cast<std::int64_t>(arrayMember(show, "photos").size()))},
        {"videos", JSON::fromInt(videoCount)},
        {"skipped", JSON::fromInt(static_cast<std::int64_t>(skipped.size()))},
        {"made_by", std::string(appVersion)},
        {"created_at", isoTimestamp(std::chrono::system_clock::now())},
    });
    info.writePythonFile(contents / "info.json");

    moveIntoPlace(partial.path(), to, replacing);
    return info;
}

}  // namespace rirazovar::ShowPackage
